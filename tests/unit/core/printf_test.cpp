// The C library of the test's process is the judge of our formatter.

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <random>

#include "lib/print/wrappers.h"
#include "tests/unit/harness/harness.h"

namespace {

using Formatter = int (*)(char*, size_t, const char*, ...);

// The count is the length of the full text even if it was cut, so results must fit in the buffer.
// The longest here is DBL_MAX with "%.1100f": 309 digits, a point and 1100 more make 1410
// characters.
std::string format_with(Formatter formatter, const std::string& format, auto... arguments) {
    char text[1600];
    const int count = formatter(text, sizeof(text), format.c_str(), arguments...);
    return count < 0 ? "(error)" : std::string(text, count);
}

std::string ours(const std::string& format, auto... arguments) {
    return format_with(__wrap_snprintf, format, arguments...);
}

// Returns a result instead of asserting, so that a failure in a random round shows the format and
// both texts.
testing::AssertionResult agree(const std::string& format, auto... arguments) {
    const std::string expected = format_with(std::snprintf, format, arguments...);
    const std::string actual = ours(format, arguments...);
    if(actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << format << " gave '" << actual << "' for '" << expected << "'";
}

class Printf : public testing::Test {
protected:
    char pick(std::string_view choices) { return choices[random() % choices.size()]; }

    /// A percent sign with some of the flags, and perhaps a width and a precision.
    std::string options(std::string_view flags) {
        // Builds the parts in the order that printf demands: up to three flags, which may repeat,
        // then a width from 1 to 30, then a precision. Seven precisions in eight are a number from
        // 0 to 24; the rest are a bare point, which means zero.
        std::string text = "%";
        for(auto count = random() % 4; count > 0; --count) {
            text += pick(flags);
        }
        if(random() % 2) text += std::to_string(1 + random() % 30);
        if(random() % 2) text += random() % 8 ? "." + std::to_string(random() % 25) : ".";
        return text;
    }

    /// Short decimals and binary fractions are where ties and carries are found.
    double some_double() {
        // From -10000 to 9999. The casts to int here and below come before the sign is changed, as
        // the generator's results are unsigned.
        const auto small = static_cast<double>(random() % 20'000) - 10'000;
        switch(random() % 4) {
        case 0:
            // Any bit pattern at all, which includes subnormals, infinities and NaNs.
            return std::bit_cast<double>(random());
        case 1:
            // Division by a power of two up to 2048 is exact, so real ties occur, such as 5 / 2 =
            // 2.5 with no decimals.
            return std::ldexp(small, -static_cast<int>(random() % 12));
        case 2:
            return small * std::pow(10, static_cast<int>(random() % 24) - 12);
        default:
            // Values just below a power of ten: 100 - 0.1 / 2 is 99.95, which at one decimal sits
            // on the edge between 99.9 and 100.0.
            return std::pow(10, random() % 8) - std::pow(10, -static_cast<int>(random() % 10)) / 2;
        }
    }

    // The fixed seed makes a failing round repeatable, and the 64-bit results match the size of a
    // double for the bit cast.
    std::mt19937_64 random{1};
};

TEST_F(Printf, IntegersAgreeWithTheCLibrary) {
    // These modifiers take an int and the wide ones a 64-bit value. A plain "l" is in neither list
    // because our formatter reads it as 32 bits, where the C library of a 64-bit host does not.
    constexpr std::array kNarrow{"", "h", "hh"};
    constexpr std::array kWide{"ll", "j", "z", "t"};
    for(int round = 0; round < 20'000; ++round) {
        // The shift by 0 to 63 bits gives numbers of every length; unshifted ones would nearly all
        // have close to twenty digits.
        const uint64_t magnitude = random() >> random() % 64;
        const uint64_t value = random() % 2 ? magnitude : 0 - magnitude;
        const char conversion = pick("diuxXob");
        ASSERT_TRUE(
            agree(options("-+ #0") + kNarrow[random() % 3] + conversion, static_cast<int>(value)));
        ASSERT_TRUE(agree(options("-+ #0") + kWide[random() % 4] + conversion, value));
    }
    EXPECT_TRUE(agree("%d %lld %llu", INT_MIN, LLONG_MIN, ULLONG_MAX));
}

TEST_F(Printf, FloatsAgreeWithTheCLibrary) {
    for(int round = 0; round < 20'000; ++round) {
        // The C library drops the zeros of %#g when rounding carries it into scientific notation.
        const char conversion = pick("fFeEgG");
        const char* const flags = std::tolower(conversion) == 'g' ? "-+ 0" : "-+ #0";
        ASSERT_TRUE(agree(options(flags) + conversion, some_double()));
    }
    // 0.5 and 2.5 are ties for "%.0f" and go to the even 0 and 2. 1e22 is the last power of ten
    // that a double holds exactly, and 0.0001 the smallest that "%g" still writes without an
    // exponent.
    for(const double value : {0.0, -0.0, 0.5, 2.5, 1e22, 1e23, 0.0001, DBL_MAX, DBL_MIN,
                              DBL_TRUE_MIN, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        for(const char* format :
            {"%f", "%.0f", "%lf", "%.1100f", "%.800e", "%g", "%#g", "%#.0G", "%08.3F"}) {
            EXPECT_TRUE(agree(format, value));
        }
    }
    // The case left out of the random rounds. Six significant digits round 999999.5 up to 1000000,
    // whose exponent 6 is no longer below the precision, so scientific notation is used and "#"
    // keeps the zeros.
    EXPECT_EQ(ours("%#g", 999999.5), "1.00000e+06");
}

TEST_F(Printf, TextsAndStarsAgreeWithTheCLibrary) {
    for(int round = 0; round < 2000; ++round) {
        // Both ranges go below zero on purpose: a negative star width means left alignment, and a
        // negative star precision counts as none given.
        const int width = static_cast<int>(random() % 21) - 10;
        const int precision = static_cast<int>(random() % 12) - 3;
        ASSERT_TRUE(
            agree("[" + options("-") + "s] 100%% " + options("-") + "c", "a few words", 'z'));
        ASSERT_TRUE(agree("%*.*s|%0*.*d|%*.*f", width, precision, "words", width, precision, -42,
                          width, precision, 3.25));
    }
    EXPECT_TRUE(agree("%p %-20p| %s", &random, &random, static_cast<const char*>(nullptr)));
}

TEST_F(Printf, LongIsThirtyTwoBitsAsOnTheChip) {
    // The arguments are 32 bits wide to match what our formatter takes for "l".
    EXPECT_EQ(ours("%ld %lu %08lx", int32_t{-1}, UINT32_MAX, uint32_t{0xBEEF}),
              "-1 4294967295 0000beef");
}

TEST_F(Printf, StaysInsideItsBuffersAndCountsTheRest) {
    char text[4] = "old";
    // A size of zero forbids even the terminator, so the old text survives while the full length 5
    // is still returned.
    EXPECT_EQ(__wrap_snprintf(text, 0, "%d", 12345), 5);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(__wrap_snprintf(text, sizeof(text), "%d", 12345), 5);
    // Four bytes hold three digits and the terminator.
    EXPECT_STREQ(text, "123");
    EXPECT_EQ(__wrap_snprintf(nullptr, 0, "%10s", ""), 10);

    const char unterminated[2] = {'o', 'k'};
    // The precision must stop the reading after two characters, as no terminator follows them.
    EXPECT_EQ(ours("%.2s", &unterminated[0]), "ok");
}

TEST_F(Printf, RefusesWhatItDoesNotKnow) {
    // In order: nothing after the percent sign, an end before the conversion, two conversions that
    // are not accepted, and a width too large for an int.
    for(const char* format : {"%", "%-5", "%n", "%y", "%99999999999d"}) {
        EXPECT_EQ(ours(format, 0), "(error)") << format;
    }
}

} // namespace
