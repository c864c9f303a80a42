/// Takes words off the front of a command's arguments. A reader that fails changes nothing in them.
#pragma once

#include "lib/kova/core/string.h"

/// What is trimmed from both ends of a line and of its arguments.
inline constexpr char kCliWhitespace[] = " \n\r\t";

/// The number of bytes before the first space.
size_t args_get_first_word_length(const KovaString* args);

/// Reads the decimal digits that the first word starts with, and removes the whole word.
[[nodiscard]] bool args_read_int_and_trim(KovaString* args, int32_t* value);

[[nodiscard]] bool args_read_string_and_trim(KovaString* args, KovaString* word);

/// The first word must be exactly `count` pairs of hexadecimal digits. It stays in place.
[[nodiscard]] bool args_read_hex_bytes(const KovaString* args, uint8_t* bytes, size_t count);
