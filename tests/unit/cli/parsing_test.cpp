/*
 * Runs tables of terminal input through the key parser and the argument readers. Byte strings come
 * back as lists of keys. Argument strings either give up a value from their front or are refused,
 * and for numbers the text that stays behind is compared too.
 */
#include <vector>

#include "lib/cli/args.h"
#include "lib/cli/cli_ansi.h"
#include "tests/unit/harness/harness.h"

namespace {

/// The keys in `bytes`, when a pause follows them.
std::vector<CliKeyCombo> decode(std::string_view bytes) {
    const kova::Owned<CliAnsiParser> parser{cli_ansi_parser_alloc()};
    std::vector<CliKeyCombo> keys;
    const auto collect = [&](CliAnsiParserResult parsed) {
        if(parsed.is_done) keys.push_back(parsed.result);
    };
    for(const char byte : bytes) {
        collect(cli_ansi_parser_feed(parser.get(), static_cast<uint8_t>(byte)));
    }
    // A lone escape byte may still begin a sequence, so it becomes a key only at this pause; after
    // "\x1b[1;" the pause yields nothing.
    collect(cli_ansi_parser_feed_timeout(parser.get()));
    // Even after a sequence cut short, the parser must be back at its start and take a plain
    // letter at once.
    EXPECT_TRUE(cli_ansi_parser_feed(parser.get(), 'a').is_done);
    return keys;
}

TEST(CliAnsi, DecodesSequences) {
    constexpr CliKeyCombo kUnrecognized{CliModKeyNo, CliKeyUnrecognized};
    // "\x1b[2~" is given up at the 2, so the ~ counts as a typed key, while "\x1b[1~" gets past
    // the 1 and the ~ goes down with the sequence.
    const std::pair<std::string_view, std::vector<CliKeyCombo>> cases[] = {
        {"\x1b", {{CliModKeyNo, CliKeyEsc}}},
        {"\x1b\x1b", {{CliModKeyNo, CliKeyEsc}}},
        {"\x1bx", {{CliModKeyAlt, CliKey{'x'}}}},
        {"\x1b[H", {{CliModKeyNo, CliKeyHome}}},
        {"\x1b[1;5D", {{CliModKeyCtrl, CliKeyLeft}}},
        {"\x1b[1;2A", {{CliModKeyAlt, CliKeyUp}}},
        {"\x1b[2~", {kUnrecognized, {CliModKeyNo, CliKey{'~'}}}},
        {"\x1b[1~", {kUnrecognized}},
        {"\x1b[1;", {}},
        {"\x81\xff", {kUnrecognized, kUnrecognized}},
        {"\x1b\x83", {{CliModKeyAlt, CliKeyUnrecognized}}},
    };
    for(const auto& [bytes, keys] : cases) {
        EXPECT_EQ(decode(bytes), keys) << testing::PrintToString(bytes);
    }
}

TEST(CliArgs, ReadsNumbersOrLeavesTheTextAlone) {
    const struct {
        const char* text;
        std::optional<int32_t> number;
        std::string_view rest;
    } cases[] = {
        {"42  word ", 42, "word"}, {"-7", -7, ""},   {"12ab cd", 12, "cd"},
        {" 1", {}, " 1"},          {"x1", {}, "x1"}, {"2147483648", {}, "2147483648"},
    };
    for(const auto& [text, number, rest] : cases) {
        const kova::Owned<KovaString> args{kova_string_alloc_set_str(text)};
        // A refused read must leave this 99 as it was. 2147483648 is one more than an int32_t
        // holds, so it is refused whole.
        int32_t value = 99;
        EXPECT_EQ(args_read_int_and_trim(args.get(), &value), number.has_value()) << text;
        EXPECT_EQ(value, number.value_or(99)) << text;
        EXPECT_EQ(kova::view(args.get()), rest);
    }
}

TEST(CliArgs, HexMustBeExactlyAsLongAsAsked) {
    // Two bytes take exactly four digits: "aB0102" is refused, not cut down to "aB01".
    for(const std::string_view text : {"aB01", "aB01 ff", "aB0", "aB0102", "aB0g", "aB 01"}) {
        const kova::Owned<KovaString> args{kova_string_alloc_set_str(text.data())};
        std::array<uint8_t, 2> bytes{};
        const bool read = args_read_hex_bytes(args.get(), bytes.data(), bytes.size());
        EXPECT_EQ(read, text == "aB01" || text == "aB01 ff") << text;
        EXPECT_TRUE(!read || (bytes[0] == 0xAB && bytes[1] == 0x01)) << text;
    }
}

} // namespace
