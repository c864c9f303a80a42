/*
 * Checks small library helpers against worked values: colour conversion, CRC, hex and integer
 * parsing, property output, wire reads and version strings. Several tests keep their inputs in
 * tables whose rows pair the arguments with the expected result, so a new case is one more row.
 * For integers, parse() folds value, unread text and error into one string, and expect_range()
 * builds on it to try a function at the edges of its type.
 */
#include <array>

#include <gmock/gmock.h>

#include "lib/kova/core/crc32_calc.h"
#include "lib/toolbox_k71/color.h"
#include "lib/toolbox_k71/hex.h"
#include "lib/toolbox_k71/property.h"
#include "lib/toolbox_k71/strint.h"
#include "lib/toolbox_k71/wire.h"
#include "lib/version/version.h"
#include "tests/unit/harness/harness.h"

namespace {

using testing::MatchesRegex;

TEST(Color, GoesRoundTheCircle) {
    // Hues 85 and 86 lie at the join next to pure green: 85 still leaves 3 of red, 86 leaves none.
    // Hue 255 keeps 15 of blue, one step short of the pure red at hue 0.
    const std::pair<ColorHsv, ColorRgb> cases[] = {
        {{0, 0, 200}, {200, 200, 200}},    {{0, 255, 255}, {255, 0, 0}},
        {{85, 255, 255}, {3, 255, 0}},     {{86, 255, 255}, {0, 255, 0}},
        {{150, 128, 200}, {99, 150, 200}}, {{200, 255, 255}, {168, 0, 255}},
        {{255, 255, 255}, {255, 0, 15}},
    };
    for(const auto& [hsv, rgb] : cases) {
        EXPECT_EQ(color_hsv_to_rgb(hsv), rgb) << "hue " << int{hsv.h};
    }
}

TEST(Crc32, GivesTheStandardCheckValueHoweverTheBytesAreSplit) {
    const char digits[] = "123456789";
    // The first result is the seed of the second call. Splits 0 and 9 make one part empty, so an
    // empty buffer has to pass the running value on unchanged.
    for(size_t split = 0; split <= 9; ++split) {
        const uint32_t head = crc32_calc_buffer(0, digits, split);
        EXPECT_EQ(crc32_calc_buffer(head, digits + split, 9 - split), 0xCBF43926U);
    }
}

TEST(Hex, ConvertsPairsUntilTheTextTheRoomOrTheDigitsEnd) {
    // There is room for three bytes, so "010203zz" succeeds before its bad digits are reached. The
    // odd last digit of "0aFF1" is ignored. "9f0g" fails, yet the byte converted before the bad
    // pair is still counted.
    const struct {
        const char* text;
        bool ok;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0aFF1", true, {0x0A, 0xFF}},
        {"010203zz", true, {1, 2, 3}},
        {"9f0g", false, {0x9F}},
        {"7", false, {}},
        {"", false, {}},
    };
    for(const auto& [text, ok, expected] : cases) {
        const kova::Owned<KovaString> string{kova_string_alloc_set_str(text)};
        std::vector<uint8_t> bytes(3);
        // Starts at a count that no case expects, so a call that fails without setting it shows up
        // in the comparison below.
        size_t written = 99;
        EXPECT_EQ(hex_string_to_bytes(string.get(), bytes.data(), bytes.size(), &written), ok)
            << text;
        bytes.resize(written);
        EXPECT_EQ(bytes, expected) << text;
    }
}

TEST(Property, JoinsTheKeyAndFormatsTheValue) {
    const kova::Owned<KovaString> key{kova_string_alloc()};
    const kova::Owned<KovaString> value{kova_string_alloc()};
    std::string output;
    const auto collect = [](const char* name, const char* text, bool last, void* context) {
        *static_cast<std::string*>(context) += std::string(name) + "=" + text + (last ? "" : ", ");
    };
    PropertyValueContext context{key.get(), value.get(), collect, '.', false, &output};

    // With a null format the value is taken as plain text, so the percent sign survives. The
    // number before the strings says how many of them form the key: two here, joined by the
    // separator.
    property_value_out(&context, nullptr, 2, "wifi", "mac", "100%");
    context.last = true;
    property_value_out(&context, "%d.%s", 1, "version", 2, "b");
    EXPECT_EQ(output, "wifi.mac=100%, version=2.b");
}

// Describes a parse as the value and the rest of the text, or as its error.
template <typename T>
std::string parse(StrintParseError (*function)(const char*, const char**, T*, uint8_t),
                  const char* text, uint8_t base = 0) {
    // Both outputs start with recognisable values, so the error path can tell whether the function
    // touched them.
    const char* end = nullptr;
    T value = 77;
    const StrintParseError error = function(text, &end, &value, base);
    if(error == StrintParseNoError) return std::to_string(value) + (*end ? "|" : "") + end;
    EXPECT_TRUE(end == nullptr && value == 77) << "An error wrote an output.";
    // The error code is the index, so these names must stay in the order of the enum's values.
    return std::array{"", "sign", "absent", "overflow"}[error];
}

TEST(Strint, FollowsPrefixesAndBases) {
    // An explicit base still skips a prefix, unless its letter is a digit of that base: "0b1" in
    // base 11 is 1, but "0B1" in base 12 is 11 * 12 + 1 = 133. "09" in base 0 is octal and stops
    // before the 9.
    const struct {
        const char* text;
        uint8_t base;
        const char* result;
    } cases[] = {
        {" \t0x1F", 0, "31"}, {"0B101", 0, "5"},      {"017", 0, "15"},   {"0", 0, "0"},
        {"09", 0, "0|9"},     {"+12ab", 10, "12|ab"}, {"017", 10, "17"},  {"0x10", 10, "10"},
        {"0b11", 10, "11"},   {"0b12", 16, "2834"},   {"0b", 16, "11"},   {"0b1", 11, "1"},
        {"0B1", 12, "133"},   {"zZ", 36, "1295"},     {"", 0, "absent"},  {"0x", 0, "absent"},
        {"+ 1", 0, "absent"}, {"-1", 0, "sign"},      {"++1", 0, "sign"},
    };
    for(const auto& [text, base, result] : cases) {
        EXPECT_EQ(parse(strint_to_uint32, text, base), result) << text;
    }
    EXPECT_EQ(strint_to_uint32("1", nullptr, nullptr, 10), StrintParseNoError);
}

template <typename T>
void expect_range(StrintParseError (*function)(const char*, const char**, T*, uint8_t)) {
    // 64 bits leave room for the values one step outside the range of T.
    const int64_t lowest = std::numeric_limits<T>::min();
    const int64_t highest = std::numeric_limits<T>::max();
    const auto result_for = [=](int64_t value) {
        return parse(function, std::to_string(value).c_str());
    };
    EXPECT_EQ(result_for(lowest), std::to_string(lowest));
    EXPECT_EQ(result_for(highest), std::to_string(highest));
    EXPECT_EQ(result_for(lowest - 1), lowest < 0 ? "overflow" : "sign");
    EXPECT_EQ(result_for(highest + 1), "overflow");
    // This is 2^64 + 1, which would come out as a harmless 1 if the sum were allowed to wrap.
    EXPECT_EQ(parse(function, "18446744073709551617"), "overflow");
}

TEST(Strint, KeepsToEachTypesRange) {
    expect_range(strint_to_uint32);
    expect_range(strint_to_int32);
    expect_range(strint_to_uint16);
    expect_range(strint_to_uint8);
    expect_range(strint_to_int8);
}

TEST(Wire, ReadsUnalignedBytesOnlyIfThereAreEnough) {
    // The alignment makes bytes + 1 certain to be misaligned for a 32-bit read. read() wants
    // exactly four bytes and refuses five, while read_prefix() accepts more but not fewer.
    alignas(4) const uint8_t bytes[] = {0xFF, 0x78, 0x56, 0x34, 0x12, 0xFF};
    EXPECT_EQ(wire::read<uint32_t>(bytes + 1, 4), 0x12345678U);
    EXPECT_EQ(wire::read<uint32_t>(bytes + 1, 5), std::nullopt);
    EXPECT_EQ(wire::read_prefix<uint32_t>(bytes + 1, 5), 0x12345678U);
    EXPECT_EQ(wire::read_prefix<uint32_t>(bytes + 3, 3), std::nullopt);
}

TEST(Version, DescribesThisBuild) {
    EXPECT_THAT(version_get_githash(nullptr), MatchesRegex("[0-9a-f]{8,}|unknown"));
    EXPECT_THAT(version_get_builddate(nullptr), MatchesRegex("2[0-9]{3}-[01][0-9]-[0-3][0-9]"));
    EXPECT_EQ(version_get_target(version_get()), version_get_target(nullptr));
}

} // namespace
