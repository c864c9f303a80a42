#pragma once

#include <cstdint>
#include <optional>

namespace toolbox {

/// The value of a digit of a base up to 36, in either case, or nothing if it is not one.
constexpr std::optional<uint8_t> digit_value(char digit, unsigned base) {
    unsigned value = base;
    if(digit >= '0' && digit <= '9') value = static_cast<unsigned>(digit - '0');
    if(digit >= 'A' && digit <= 'Z') value = static_cast<unsigned>(digit - 'A' + 10);
    if(digit >= 'a' && digit <= 'z') value = static_cast<unsigned>(digit - 'a' + 10);
    if(value >= base) return std::nullopt;
    return static_cast<uint8_t>(value);
}

} // namespace toolbox
