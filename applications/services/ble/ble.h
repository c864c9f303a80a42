/// The Bluetooth LE peripheral. Only the host drives it, over channel 5 (see docs/link.md).
#pragma once

#include <cstdint>

inline constexpr char RECORD_BLE[] = "ble";

struct Ble;

/// The body of the thread "BleSrv".
int32_t ble_srv(void* context);
