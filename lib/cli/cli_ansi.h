/// Turns the bytes of a VT100 or xterm terminal into keys.
#pragma once

#include <cstdint>

#include "lib/kova/core/owned.h"

/// Values below `CliKeySpecial` are the received byte itself.
enum CliKey : uint8_t {
    CliKeyUnrecognized = 0,
    CliKeySOH = 0x01,
    CliKeyETX = 0x03,
    CliKeyEOT = 0x04,
    CliKeyBell = 0x07,
    CliKeyBackspace = 0x08,
    CliKeyTab = 0x09,
    CliKeyLF = 0x0A,
    CliKeyFF = 0x0C,
    CliKeyCR = 0x0D,
    CliKeyETB = 0x17,
    CliKeyEsc = 0x1B,
    CliKeyUS = 0x1F,
    CliKeySpace = 0x20,
    CliKeyDEL = 0x7F,

    CliKeySpecial = 0x80,
    CliKeyLeft,
    CliKeyRight,
    CliKeyUp,
    CliKeyDown,
    CliKeyHome,
    CliKeyEnd,
};

enum CliModKey : uint8_t {
    CliModKeyNo = 0,
    CliModKeyAlt = 2,
    CliModKeyCtrl = 4,
    CliModKeyMeta = 8,
};

struct CliKeyCombo {
    CliModKey modifiers;
    CliKey key;

    bool operator==(const CliKeyCombo&) const = default;
};

struct CliAnsiParserResult {
    bool is_done; ///< Otherwise a sequence is under way, and `result` means nothing.
    CliKeyCombo result;
};

struct CliAnsiParser;

CliAnsiParser* cli_ansi_parser_alloc();
void cli_ansi_parser_free(CliAnsiParser* parser);

template <>
struct kova::Free<CliAnsiParser> : kova::FreeWith<cli_ansi_parser_free> {};

CliAnsiParserResult cli_ansi_parser_feed(CliAnsiParser* parser, uint8_t byte);

/// For a pause in the input. It makes a lone ESC the Esc key, and drops an unfinished sequence.
CliAnsiParserResult cli_ansi_parser_feed_timeout(CliAnsiParser* parser);

/// The key that the last letter of a sequence stands for.
CliKey cli_ansi_key_from_mnemonic(uint8_t letter);
