/// The radio processor's search for access points.
#pragma once

#include "sim/radio/access_points.h"

namespace sim::radio::scanner {

/// The answer to a second scan while the first is running.
inline constexpr Status kBusy = 0x10002;

/// Listens on the channels whose bits are set, from bit 0 for channel 1, and then posts the event
/// that ends a scan.
Status start(uint16_t channels);

/// What the scans since the last `forget` have found, strongest first.
std::span<const AccessPoint> found();
void forget();

} // namespace sim::radio::scanner
