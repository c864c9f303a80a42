/// What the radio's Bluetooth side says about itself.
#pragma once

#include <cstdint>

#include "platform/radio/sl_status.h"

/// Stores the six bytes of the device's address, least significant first.
sl_status_t rsi_bt_get_local_device_address(uint8_t* address);
