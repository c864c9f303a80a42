/// What the conversions share: their options, their output and the padding around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/printf/printf.h"

namespace formatter {

/// One conversion as the format asks for it.
struct Field {
    static constexpr int kNoPrecision = -1;

    bool has_precision() const { return precision >= 0; }
    bool is_upper_case() const { return conversion >= 'A' && conversion <= 'Z'; }

    /// The character that goes before a signed number, or zero for none.
    char sign(bool negative) const { return negative ? '-' : positive_sign; }

    size_t width = 0;
    int precision = kNoPrecision;
    char conversion = '\0';
    char positive_sign = '\0';
    uint8_t integer_size = sizeof(int);
    bool left_aligned : 1 = false;
    bool zero_padded : 1 = false;
    bool alternate : 1 = false;
};

/// Counts every byte, and stores those that fit. Without a buffer it hands them to `_putchar`.
class Output {
public:
    Output(char* buffer, size_t room) : buffer_(buffer), room_(room) {}

    void put(char byte) {
        if(!buffer_) {
            _putchar(byte);
        } else if(count_ < room_) {
            buffer_[count_] = byte;
        }
        ++count_;
    }

    void repeat(char byte, size_t times) {
        for(; times > 0; --times) {
            put(byte);
        }
    }

    size_t count() const { return count_; }

private:
    char* buffer_;
    size_t room_;
    size_t count_ = 0;
};

/// What stands before a number's digits, and before any zeros that pad them: a sign, or the letter
/// of a base such as the x of "0x".
struct Prefix {
    char sign = '\0';
    char base = '\0';
};

/// Writes the prefix and whatever padding goes before a body of `length` bytes.
void begin_field(Output& output, const Field& field, Prefix prefix, size_t length);

void write_integer(Output& output, Field& field, uint64_t bits);

/// Takes the bits of a double, so that formatting never wakes the floating-point unit.
void write_float(Output& output, Field& field, uint64_t bits);

} // namespace formatter
