#include "lib/kova/core/crc32_calc.h"

#include <array>
#include <span>

namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;

// Working by nibbles takes 64 bytes of table, where working by bytes would take 1,024.
constexpr std::array<uint32_t, 16> kTable = [] {
    std::array<uint32_t, 16> table{};
    for(uint32_t nibble = 0; nibble < table.size(); ++nibble) {
        uint32_t value = nibble;
        for(int bit = 0; bit < 4; ++bit) {
            value = (value >> 1) ^ ((value & 1) ? kReflectedPolynomial : 0);
        }
        table[nibble] = value;
    }
    return table;
}();

uint32_t add_nibble(uint32_t crc, uint32_t nibble) {
    return kTable[(crc ^ nibble) & 0xF] ^ (crc >> 4);
}

} // namespace

uint32_t crc32_calc_buffer(uint32_t crc, const void* buffer, size_t size) {
    crc = ~crc;
    for(const uint32_t byte : std::span{static_cast<const uint8_t*>(buffer), size}) {
        crc = add_nibble(add_nibble(crc, byte), byte >> 4);
    }
    return ~crc;
}
