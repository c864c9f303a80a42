/// The Bluetooth LE peripheral. Only the host drives it, over channel 5 (see docs/link.md).
#pragma once

#include <cstdint>

inline constexpr char RECORD_BLE[] = "ble";

struct Ble;

/// The body of the thread "BleSrv".
int32_t ble_srv(void* context);

/// For a laboratory command that has booted the radio processor for a test of its own. The radio
/// that the service was given is gone for good, so from then on the service leaves the radio
/// alone, and answers the host as it does while the radio is down.
void ble_give_up_radio();
