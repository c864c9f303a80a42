/// Text to integers, with the range checked.
///
/// A number is white space, a sign, a prefix and digits; the first character that is not a digit
/// ends it. The base is 2 to 36, or 0 to let the prefix decide ("0x", "0b", "0" or none). A prefix
/// is skipped whatever the base, except for "0b" where b is a digit.
///
/// `end` gets the place after the last digit. Either output may be null, and neither is written
/// on an error.
#pragma once

#include <cstdint>

enum StrintParseError : uint8_t {
    StrintParseNoError,
    StrintParseSignError,   ///< Two signs, or a minus for an unsigned type.
    StrintParseAbsentError, ///< No digits.
    StrintParseOverflowError,
};

[[nodiscard]] StrintParseError strint_to_uint32(const char* text, const char** end, uint32_t* value,
                                                uint8_t base);
[[nodiscard]] StrintParseError strint_to_int32(const char* text, const char** end, int32_t* value,
                                               uint8_t base);
[[nodiscard]] StrintParseError strint_to_uint16(const char* text, const char** end, uint16_t* value,
                                                uint8_t base);
[[nodiscard]] StrintParseError strint_to_uint8(const char* text, const char** end, uint8_t* value,
                                               uint8_t base);
[[nodiscard]] StrintParseError strint_to_int8(const char* text, const char** end, int8_t* value,
                                              uint8_t base);
