// Digits come out most significant first and without a division, which spares the stack both a
// buffer and the library's 64-bit divide.

#include <bit>
#include <climits>

#include "platform/printf/field.h"
#include "platform/printf/powers_of_ten.h"

namespace formatter {
namespace {

constexpr unsigned kDecimal = 0;

// The bits in a digit, where the base is a power of two.
unsigned bits_per_digit(char conversion) {
    switch(conversion) {
    case 'b':
        return 1;
    case 'o':
        return 3;
    case 'x':
    case 'X':
    case 'p':
        return 4;
    default:
        return kDecimal;
    }
}

// Zero has none.
size_t count_digits(uint64_t value, unsigned digit_bits) {
    if(digit_bits != kDecimal) {
        return (static_cast<unsigned>(std::bit_width(value)) + digit_bits - 1) / digit_bits;
    }
    size_t count = 0;
    while(count < kPowersOfTen.size() && kPowersOfTen[count] <= value) {
        ++count;
    }
    return count;
}

// Takes the leading digit, which is at `place`, off the value.
unsigned take_digit(uint64_t& value, size_t place, unsigned digit_bits) {
    const uint64_t unit =
        digit_bits == kDecimal ? kPowersOfTen[place] : uint64_t{1} << (place * digit_bits);
    unsigned digit = 0;
    for(; value >= unit; value -= unit) {
        ++digit;
    }
    return digit;
}

// Cuts the argument to its size and makes it a magnitude. Returns what goes before its digits.
const char* take_prefix(const Field& field, uint64_t& value) {
    const uint64_t mask = UINT64_MAX >> (CHAR_BIT * (sizeof(value) - field.integer_size));
    value &= mask;
    const bool marks_base = field.alternate && value != 0;

    switch(field.conversion) {
    case 'd':
    case 'i': {
        const bool negative = value > mask / 2;
        if(negative) value = (0 - value) & mask;
        return field.sign(negative);
    }
    case 'x':
        return marks_base ? "0x" : "";
    case 'X':
        return marks_base ? "0X" : "";
    case 'b':
        return marks_base ? "0b" : "";
    case 'p':
        return "0x";
    default:
        return "";
    }
}

size_t count_leading_zeros(const Field& field, size_t digits) {
    const size_t wanted = field.has_precision() ? static_cast<size_t>(field.precision) : 1;
    if(wanted > digits) return wanted - digits;
    return field.conversion == 'o' && field.alternate ? 1 : 0;
}

} // namespace

void write_integer(Output& output, Field& field, uint64_t bits) {
    const char* const prefix = take_prefix(field, bits);
    const unsigned digit_bits = bits_per_digit(field.conversion);
    size_t digits = count_digits(bits, digit_bits);
    const size_t zeros = count_leading_zeros(field, digits);

    if(field.has_precision()) field.zero_padded = false;
    begin_field(output, field, prefix, zeros + digits);
    output.repeat('0', zeros);

    const char* const symbols = field.is_upper_case() ? "0123456789ABCDEF" : "0123456789abcdef";
    while(digits > 0) {
        output.put(symbols[take_digit(bits, --digits, digit_bits)]);
    }
}

} // namespace formatter
