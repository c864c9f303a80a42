/// Hexadecimal text, in either case, to bytes.
#pragma once

#include "lib/kova/core/string.h"

/// These return false, and leave the output alone, for anything but hexadecimal digits.
[[nodiscard]] bool hex_char_to_hex_nibble(char digit, uint8_t* nibble);
[[nodiscard]] bool hex_char_to_uint8(char high, char low, uint8_t* byte);

/// Converts pairs of digits until the text or the room runs out; an odd last digit is ignored.
/// Returns true if there was at least one pair and none was bad. `written`, which may be null,
/// gets the number of bytes stored either way.
[[nodiscard]] bool hex_string_to_bytes(const KovaString* text, uint8_t* bytes, size_t max_count,
                                       size_t* written);
