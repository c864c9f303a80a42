#include "platform/printf/decimal.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/printf/powers_of_ten.h"

namespace formatter {
namespace {

constexpr int kMantissaBits = 53;
constexpr size_t kWordBits = 32;
constexpr size_t kDigitsPerWord = 9;
constexpr uint32_t kWordBase = kPowersOfTen[kDigitsPerWord];
constexpr size_t kFractionStart = 2;

// The bit that is worth two to the `power`.
uint32_t bit_at(Binary value, int power) {
    const int index = power - value.exponent;
    return index >= 0 && index < kMantissaBits ? (value.mantissa >> index) & 1 : 0;
}

} // namespace

int ExactDigits::start(Binary value) {
    words_.fill(0);
    upcoming_ = 0;
    load_integer(value);
    load_fraction(value);
    if(exhausted()) return 0;

    auto exponent = static_cast<int>(integer_digits_);
    for(; upcoming_ == 0; --exponent) {
        upcoming_ = extract();
    }
    return exponent;
}

unsigned ExactDigits::next() {
    return std::exchange(upcoming_, extract());
}

bool ExactDigits::exhausted() const {
    return upcoming_ == 0 && std::ranges::all_of(words_, [](uint32_t word) { return word == 0; });
}

// Doubles the decimal number and adds a bit, for each bit above the point.
void ExactDigits::load_integer(Binary value) {
    size_t used = 0;
    for(int power = value.exponent + kMantissaBits - 1; power >= 0; --power) {
        uint32_t carry = bit_at(value, power);
        for(uint32_t& word : std::span{words_}.first(used)) {
            const uint32_t doubled = 2 * word + carry;
            word = doubled % kWordBase;
            carry = doubled / kWordBase;
        }
        if(carry != 0) words_[used++] = carry;
    }
    integer_digits_ = used * kDigitsPerWord;
}

// Lays the bits out so that the point is just above the last word.
void ExactDigits::load_fraction(Binary value) {
    const auto bits = static_cast<size_t>(std::max(-value.exponent, 0));
    fraction_end_ = kFractionStart + (bits + kWordBits - 1) / kWordBits;
    for(size_t place = 1; place <= bits; ++place) {
        const size_t position = fraction_end_ * kWordBits - place;
        words_[position / kWordBits] |= bit_at(value, -static_cast<int>(place))
                                        << (position % kWordBits);
    }
}

unsigned ExactDigits::extract() {
    if(integer_digits_ > 0) {
        --integer_digits_;
        uint32_t& word = words_[integer_digits_ / kDigitsPerWord];
        const auto unit = static_cast<uint32_t>(kPowersOfTen[integer_digits_ % kDigitsPerWord]);
        return std::exchange(word, word % unit) / unit;
    }

    // Ten times the fraction carries its next digit over the point.
    uint32_t carry = 0;
    for(size_t index = kFractionStart; index < fraction_end_; ++index) {
        const uint64_t product = uint64_t{words_[index]} * 10 + carry;
        words_[index] = static_cast<uint32_t>(product);
        carry = static_cast<uint32_t>(product >> kWordBits);
    }
    return carry;
}

// There is no room to store the digits, so this reads them once to learn where rounding ends them,
// and then starts them over.
void RoundedDigits::round(int64_t count) {
    if(count < 0) return;

    int up_to_last_nonzero = 0;
    int up_to_last_below_nine = 0;
    unsigned digit = 0;
    for(int taken = 1; taken <= count && !digits_.exhausted(); ++taken) {
        digit = digits_.next();
        if(digit != 0) up_to_last_nonzero = taken;
        if(digit != 9) up_to_last_below_nine = taken;
    }

    const unsigned dropped = digits_.next();
    const bool is_tie = dropped == 5 && digits_.exhausted();
    raise_last_ = is_tie ? digit % 2 != 0 : dropped >= 5;
    remaining_ = raise_last_ ? up_to_last_below_nine : up_to_last_nonzero;

    if(raise_last_ && remaining_ == 0) {
        // The carry ran out of the front, which leaves a raised zero in a new first place.
        digits_.start({});
        remaining_ = 1;
        ++exponent_;
    } else {
        digits_.start(value_);
    }
}

char RoundedDigits::next() {
    if(remaining_ == 0) return '0';
    --remaining_;
    return static_cast<char>('0' + digits_.next() + (raise_last_ && remaining_ == 0 ? 1 : 0));
}

} // namespace formatter
