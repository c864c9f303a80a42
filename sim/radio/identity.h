/// What the factory has put into the chip, besides its addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sim::radio {

struct FirmwareVersion {
    uint8_t chip_id, rom_id, major, minor, security, patch, customer_id;
    uint16_t build;
};

inline constexpr FirmwareVersion kFirmwareVersion = {0x17, 0x1B, 2, 14, 1, 5, 0, 0x0103};

inline constexpr size_t kBootRecordSize = 496;

/// The boot record in flash, from the state file "boot_record.bin". A new chip's is all zeros.
std::span<const uint8_t> boot_record();

} // namespace sim::radio
