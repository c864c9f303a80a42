/// The part of the application core's flash that holds data instead of code.
///
/// Each function returns false, and does nothing, if its range leaves that part.
#pragma once

#include <cstdint>
#include <span>

namespace soc::flash {

inline constexpr uint32_t kDataStart = 0x083F5000;
inline constexpr uint32_t kDataSize = 0xA000;
inline constexpr uint32_t kSectorSize = 4096;

bool read(uint32_t address, std::span<uint8_t> data);

/// Can only clear bits.
bool program(uint32_t address, std::span<const uint8_t> data);

/// Sets every bit of the sector that starts at `address`.
bool erase_sector(uint32_t address);

} // namespace soc::flash
