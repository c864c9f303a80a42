/*
 * Splits the bits of a double into sign and magnitude, rounds the magnitude to the digits that the
 * conversion asks for, and writes it digit by digit. Padding goes out first and depends on the
 * length of all that follows, so the layout is settled before the first byte. Rounding comes
 * earlier still, because it can raise the exponent: 9.99 with one decimal is 10.0, a digit longer.
 * Infinities and NaNs skip all this and come out as words.
 */
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/printf/decimal.h"
#include "platform/printf/field.h"

namespace formatter {
namespace {

constexpr int kDefaultPrecision = 6;
constexpr int kSmallestPlainExponent = -4; // Below this, %g turns to scientific notation.

/// The three fields of an IEEE 754 double.
class Double {
public:
    explicit Double(uint64_t bits) : bits_(bits) {}

    // Negative zero has this bit set too, and so gets a minus sign.
    bool is_negative() const { return bits_ >> 63; }
    bool is_finite() const { return biased_exponent() != kExponentMask; }
    bool is_nan() const { return !is_finite() && fraction() != 0; }

    // For finite values only. 1.0 has the biased exponent 1023 and gives 2^52 with the exponent
    // -52. A biased exponent of zero marks zero and the subnormals, which lack the implicit bit
    // and share the smallest normal exponent, -1074.
    Binary magnitude() const {
        if(biased_exponent() == 0) return {fraction(), 1 - kBias};
        return {fraction() | kImplicitBit, biased_exponent() - kBias};
    }

private:
    static constexpr int kFractionBits = 52;
    static constexpr int kExponentMask = 0x7FF;
    static constexpr int kBias = 1023 + kFractionBits;
    static constexpr uint64_t kImplicitBit = uint64_t{1} << kFractionBits;

    int biased_exponent() const { return static_cast<int>(bits_ >> kFractionBits) & kExponentMask; }
    uint64_t fraction() const { return bits_ & (kImplicitBit - 1); }

    uint64_t bits_;
};

struct Layout {
    bool scientific;
    size_t decimals;
};

// %g counts significant digits, picks the notation by the result, and drops trailing zeros.
Layout round_general(RoundedDigits& digits, int precision, bool keep_zeros) {
    precision = std::max(precision, 1);
    digits.round(precision);

    const int exponent = digits.exponent();
    // Judges the rounded number: 999.9 at precision 3 becomes 1.00e+03, whose exponent 3 reaches
    // the precision.
    const bool scientific = exponent < kSmallestPlainExponent || exponent >= precision;
    const int64_t shown = keep_zeros ? precision : digits.remaining();
    // 1234.5 shows five digits at exponent 3, which leaves 5 - 1 - 3 = 1 decimal. 100000 gives 1 -
    // 1 - 5 = -5, hence the clamp.
    const int64_t decimals = shown - 1 - (scientific ? 0 : exponent);
    return {scientific, static_cast<size_t>(std::max<int64_t>(decimals, 0))};
}

Layout round_for(const Field& field, RoundedDigits& digits) {
    const int precision = field.has_precision() ? field.precision : kDefaultPrecision;
    if(field.conversion == 'g' || field.conversion == 'G') {
        return round_general(digits, precision, field.alternate);
    }
    const bool scientific = field.conversion == 'e' || field.conversion == 'E';
    // Counts significant digits: 123.456 with two decimals needs 2 + 1 + 2 = 5. The sum has 64
    // bits because a precision near INT_MAX would overflow an int.
    digits.round(int64_t{precision} + 1 + (scientific ? 0 : digits.exponent()));
    return {scientific, static_cast<size_t>(precision)};
}

size_t exponent_length(int exponent) {
    // Must match the bytes that write_exponent puts, or the padding comes out wrong.
    return std::abs(exponent) < 100 ? sizeof("e+99") - 1 : sizeof("e+100") - 1;
}

void write_exponent(Output& output, const Field& field, int exponent) {
    output.put(field.is_upper_case() ? 'E' : 'e');
    output.put(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    for(int unit = magnitude < 100 ? 10 : 100; unit > 0; unit /= 10) {
        output.put(static_cast<char>('0' + magnitude / unit % 10));
    }
}

void write_finite(Output& output, const Field& field, const char* sign, Binary magnitude) {
    RoundedDigits digits{magnitude};
    const auto [scientific, decimals] = round_for(field, digits);

    // A number below one has zeros before its first digit, the one before the point among them.
    const int first_place = scientific ? 0 : digits.exponent();
    const auto whole_digits = static_cast<size_t>(std::max(first_place, 0)) + 1;
    // 0.05 has its first digit at place -2, so two zeros precede the 5.
    const auto leading_zeros = static_cast<size_t>(std::max(-first_place, 0));
    const bool has_point = decimals > 0 || field.alternate;
    const size_t suffix = scientific ? exponent_length(digits.exponent()) : 0;

    begin_field(output, field, sign, whole_digits + has_point + decimals + suffix);
    for(size_t written = 0; written < whole_digits + decimals;) {
        output.put(written < leading_zeros ? '0' : digits.next());
        if(++written == whole_digits && has_point) output.put('.');
    }
    if(scientific) write_exponent(output, field, digits.exponent());
}

void write_not_finite(Output& output, Field& field, const char* sign, bool is_nan) {
    const std::string_view lower = is_nan ? "nan" : "inf";
    const std::string_view upper = is_nan ? "NAN" : "INF";
    // Otherwise "%06f" would turn infinity into "000inf".
    field.zero_padded = false;
    begin_field(output, field, sign, lower.size());
    for(const char letter : field.is_upper_case() ? upper : lower) {
        output.put(letter);
    }
}

} // namespace

void write_float(Output& output, Field& field, uint64_t bits) {
    const Double value{bits};
    const char* const sign = field.sign(value.is_negative());
    if(value.is_finite()) {
        write_finite(output, field, sign, value.magnitude());
    } else {
        write_not_finite(output, field, sign, value.is_nan());
    }
}

} // namespace formatter
