#include "lib/cli/cli_ansi.h"

#include <utility>

/// Named after what has arrived of the longest sequence, ESC [ 1 ; modifiers letter.
enum CliAnsiParserState : uint8_t {
    CliAnsiParserStateInitial,
    CliAnsiParserStateEscape,
    CliAnsiParserStateEscapeBrace,
    CliAnsiParserStateEscapeBraceOne,
    CliAnsiParserStateEscapeBraceOneSemicolon,
    CliAnsiParserStateEscapeBraceOneSemicolonModifiers,
};

struct CliAnsiParser {
    CliAnsiParserState state = CliAnsiParserStateInitial;
    CliModKey modifiers = CliModKeyNo;
};

namespace {

CliAnsiParserResult done(CliKey key, CliModKey modifiers = CliModKeyNo) {
    return {.is_done = true, .result = {modifiers, key}};
}

/// Bytes of UTF-8 text must not pass for the cursor keys, which have the same values.
CliKey key_from_byte(uint8_t byte) {
    return byte < CliKeySpecial ? CliKey{byte} : CliKeyUnrecognized;
}

} // namespace

CliAnsiParser* cli_ansi_parser_alloc() {
    return new CliAnsiParser;
}

void cli_ansi_parser_free(CliAnsiParser* parser) {
    delete parser;
}

CliAnsiParserResult cli_ansi_parser_feed(CliAnsiParser* parser, uint8_t byte) {
    const auto go_to = [parser](CliAnsiParserState state) {
        parser->state = state;
        return CliAnsiParserResult{};
    };

    switch(std::exchange(parser->state, CliAnsiParserStateInitial)) {
    case CliAnsiParserStateInitial:
        return byte == CliKeyEsc ? go_to(CliAnsiParserStateEscape) : done(key_from_byte(byte));
    case CliAnsiParserStateEscape:
        if(byte == '[') return go_to(CliAnsiParserStateEscapeBrace);
        return byte == CliKeyEsc ? done(CliKeyEsc) : done(key_from_byte(byte), CliModKeyAlt);
    case CliAnsiParserStateEscapeBrace:
        if(byte == '1') return go_to(CliAnsiParserStateEscapeBraceOne);
        return done(cli_ansi_key_from_mnemonic(byte));
    case CliAnsiParserStateEscapeBraceOne:
        if(byte == ';') return go_to(CliAnsiParserStateEscapeBraceOneSemicolon);
        return done(CliKeyUnrecognized);
    case CliAnsiParserStateEscapeBraceOneSemicolon:
        parser->modifiers = static_cast<CliModKey>((byte - '0') & ~1);
        return go_to(CliAnsiParserStateEscapeBraceOneSemicolonModifiers);
    case CliAnsiParserStateEscapeBraceOneSemicolonModifiers:
        return done(cli_ansi_key_from_mnemonic(byte), parser->modifiers);
    }
    return {};
}

CliAnsiParserResult cli_ansi_parser_feed_timeout(CliAnsiParser* parser) {
    const CliAnsiParserState state = std::exchange(parser->state, CliAnsiParserStateInitial);
    return state == CliAnsiParserStateEscape ? done(CliKeyEsc) : CliAnsiParserResult{};
}

CliKey cli_ansi_key_from_mnemonic(uint8_t letter) {
    switch(letter) {
    case 'A':
        return CliKeyUp;
    case 'B':
        return CliKeyDown;
    case 'C':
        return CliKeyRight;
    case 'D':
        return CliKeyLeft;
    case 'F':
        return CliKeyEnd;
    case 'H':
        return CliKeyHome;
    default:
        return CliKeyUnrecognized;
    }
}
