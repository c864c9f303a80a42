/// What the conversions share: their options, their output and the padding around them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/printf/printf.h"

namespace formatter {

/// One conversion as the format asks for it.
struct Field {
    static constexpr int kNoPrecision = -1;

    bool has_precision() const { return precision >= 0; }
    bool is_upper_case() const { return conversion >= 'A' && conversion <= 'Z'; }

    /// What goes before a signed number.
    const char* sign(bool negative) const {
        if(negative) return "-";
        if(plus_sign) return "+";
        return space_sign ? " " : "";
    }

    size_t width = 0;
    int precision = kNoPrecision;
    char conversion = '\0';
    uint8_t integer_size = sizeof(int);
    bool left_aligned : 1 = false;
    bool zero_padded : 1 = false;
    bool alternate : 1 = false;
    bool plus_sign : 1 = false;
    bool space_sign : 1 = false;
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

    // Inlined to keep the deepest chain of calls one frame shorter.
    [[gnu::always_inline]] void repeat(char byte, size_t times) {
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

/// Writes a prefix, such as a sign or "0x", and the padding that goes before a body of `length`
/// bytes.
void begin_field(Output& output, const Field& field, const char* prefix, size_t length);

void write_integer(Output& output, Field& field, uint64_t bits);

/// Takes the bits of a double, so that formatting never wakes the floating-point unit.
void write_float(Output& output, Field& field, uint64_t bits);

} // namespace formatter
