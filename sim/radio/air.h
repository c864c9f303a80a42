/// Ethernet frames on their way through the air: the `air` and `stray` commands and the `!air`
/// event.
#pragma once

#include "sim/radio/processor.h"

namespace sim::radio::air {

/// An Ethernet header and the largest payload that Wi-Fi carries.
inline constexpr size_t kHeaderSize = 14;
inline constexpr size_t kMaxFrameSize = kHeaderSize + 2304;

/// Refused unless the station is associated.
Status send(std::span<const uint8_t> frame);

/// Moves the oldest frame that has arrived into `buffer`, and returns its size. When there is
/// none, the next to arrive signals `kFrameWaiting`.
std::optional<size_t> receive(std::span<uint8_t, kMaxFrameSize> buffer);

} // namespace sim::radio::air
