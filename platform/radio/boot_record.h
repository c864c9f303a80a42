/// The record with which the chip's ROM starts both processors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace radio {

inline constexpr size_t kBootRecordSize = 496;

/// The record in place: the chip maps it at 0x081F0000, whether or not the radio is up.
std::span<const uint8_t, kBootRecordSize> mapped_boot_record();

} // namespace radio
