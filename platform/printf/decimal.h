/// The decimal digits of a double, worked out exactly in integers and handed out one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace formatter {

/// A magnitude of `mantissa` times two to the `exponent`, within the range of a double.
struct Binary {
    uint64_t mantissa;
    int exponent;
};

/// Every digit, from the first that is not zero, followed by zeros for ever.
class ExactDigits {
public:
    /// Starts, or starts over. Returns the power of ten of the first digit, which is 0 for zero.
    int start(Binary value);

    unsigned next();

    /// True when only zeros are left.
    bool exhausted() const;

private:
    void load_integer(Binary value);
    void load_fraction(Binary value);
    unsigned extract();

    // Least significant first: the integer part at nine digits to a word, and from word 2 on the
    // fraction in binary. They never meet, since a double with a fraction is below 10^18.
    std::array<uint32_t, 36> words_;
    size_t integer_digits_; ///< Not yet extracted.
    size_t fraction_end_;
    unsigned upcoming_;
};

/// The same digits, rounded to nearest with ties to even.
class RoundedDigits {
public:
    explicit RoundedDigits(Binary value) : value_(value) { exponent_ = digits_.start(value); }

    /// Keeps `count` digits, which may be none or fewer. Call it once, before `next`.
    void round(int64_t count);

    /// The power of ten of the first digit. Rounding can raise it.
    int exponent() const { return exponent_; }

    /// How many digits are still to come before the endless zeros.
    int remaining() const { return remaining_; }

    char next();

private:
    ExactDigits digits_;
    Binary value_;
    int exponent_;
    int remaining_ = 0;
    bool raise_last_ = false;
};

} // namespace formatter
