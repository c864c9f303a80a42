/*
 * Parses text into a sign and a 64-bit magnitude, checks that against the target type's limits and
 * only then narrows it. The public functions differ just in the type they pass to parse.
 */
#include "lib/toolbox_k71/strint.h"

#include <cstring>
#include <limits>

#include "lib/kova/core/check.h"
#include "lib/toolbox_k71/digit_i.h"

namespace {

/// The largest magnitudes of a type. Both fit 32 bits, so one more digit cannot overflow 64.
struct Limits {
    // For int8_t these are 128 and 127; for an unsigned type the negative one is 0.
    uint32_t negative;
    uint32_t positive;
};

struct Number {
    int64_t value;
    const char* end;
};

bool is_sign(char character) {
    return character == '+' || character == '-';
}

// Steps over "0x" or "0b", and returns the base that the text's beginning suggests. The zero that
// marks an octal number stays, since it is a digit like any other.
unsigned take_prefix(const char*& text, unsigned given_base) {
    // A leading zero guarantees that text[1] can be read, if only as the terminator.
    if(text[0] != '0') return 10;
    const char letter = text[1];
    const bool hexadecimal = letter == 'x' || letter == 'X';
    // In base 16 the b of "0b1" is a digit, so nothing is skipped and the result is 0xB1. In base
    // 0 or 10 it is a prefix.
    const bool binary =
        (letter == 'b' || letter == 'B') && !toolbox::digit_value(letter, given_base);
    if(!hexadecimal && !binary) return 8;
    text += 2;
    return hexadecimal ? 16 : 2;
}

StrintParseError strint_to_uint64_internal(const char* text, unsigned base, Limits limits,
                                           Number& number) {
    kova_check(text);
    text += std::strspn(text, " \t\n\v\f\r");

    const bool negative = *text == '-';
    if(is_sign(*text)) ++text;
    // Even "-0" is refused for an unsigned type.
    if(is_sign(*text) || (negative && limits.negative == 0)) return StrintParseSignError;

    // Called even when the base is given, since it also steps over the prefix.
    const unsigned inferred_base = take_prefix(text, base);
    if(base == 0) base = inferred_base;

    const char* const digits = text;
    int64_t magnitude = 0;
    for(; const std::optional digit = toolbox::digit_value(*text, base); ++text) {
        magnitude = magnitude * base + *digit;
        // Checked after each digit, which keeps the magnitude small enough for the next step. For
        // uint8_t, "300" passes at 30 and fails at 300.
        if(magnitude > (negative ? limits.negative : limits.positive))
            return StrintParseOverflowError;
    }
    // Also catches a prefix with nothing behind it, such as "0x".
    if(text == digits) return StrintParseAbsentError;

    number = {negative ? -magnitude : magnitude, text};
    return StrintParseNoError;
}

template <typename T>
StrintParseError parse(const char* text, const char** end, T* value, uint8_t base) {
    // Widening before negating matters, as the lowest int32_t has no positive counterpart in 32
    // bits.
    constexpr Limits kLimits{-int64_t{std::numeric_limits<T>::min()},
                             std::numeric_limits<T>::max()};
    Number number{};
    const StrintParseError error = strint_to_uint64_internal(text, base, kLimits, number);
    if(error != StrintParseNoError) return error;

    if(end) *end = number.end;
    if(value) *value = static_cast<T>(number.value);
    return StrintParseNoError;
}

} // namespace

StrintParseError strint_to_uint32(const char* text, const char** end, uint32_t* value,
                                  uint8_t base) {
    // The pointer's type selects the limits, so the range is checked even when the pointer is
    // null.
    return parse(text, end, value, base);
}

StrintParseError strint_to_int32(const char* text, const char** end, int32_t* value, uint8_t base) {
    return parse(text, end, value, base);
}

StrintParseError strint_to_uint16(const char* text, const char** end, uint16_t* value,
                                  uint8_t base) {
    return parse(text, end, value, base);
}

StrintParseError strint_to_uint8(const char* text, const char** end, uint8_t* value, uint8_t base) {
    return parse(text, end, value, base);
}

StrintParseError strint_to_int8(const char* text, const char** end, int8_t* value, uint8_t base) {
    return parse(text, end, value, base);
}
