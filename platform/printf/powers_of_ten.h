#pragma once

#include <array>
#include <cstdint>

namespace formatter {

/// Every power of ten that fits 64 bits, indexed by its exponent.
inline constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{1};
    for(size_t exponent = 1; exponent < powers.size(); ++exponent) {
        powers[exponent] = powers[exponent - 1] * 10;
    }
    return powers;
}();

} // namespace formatter
