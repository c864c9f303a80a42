/// Reads decimal numbers from a text, each from where the one before it stopped.
#pragma once

#include "lib/kova/core/string.h"
#include "lib/toolbox_k71/strint.h"

class NumberReader {
public:
    explicit NumberReader(const KovaString* text) : rest_(kova_string_get_cstr(text)) {}

    /// Fails at the first number that is missing or too large for its type. Those before it have
    /// then been stored, so read into a copy of whatever must stay whole.
    bool read(auto&... values) { return ((parse(values) == StrintParseNoError) && ...); }

    bool done() const { return *rest_ == '\0'; }

private:
    static constexpr uint8_t kBase = 10;

    StrintParseError parse(int8_t& value) { return strint_to_int8(rest_, &rest_, &value, kBase); }
    StrintParseError parse(uint8_t& value) { return strint_to_uint8(rest_, &rest_, &value, kBase); }
    StrintParseError parse(uint16_t& value) {
        return strint_to_uint16(rest_, &rest_, &value, kBase);
    }
    StrintParseError parse(int32_t& value) { return strint_to_int32(rest_, &rest_, &value, kBase); }
    StrintParseError parse(uint32_t& value) {
        return strint_to_uint32(rest_, &rest_, &value, kBase);
    }

    const char* rest_;
};
