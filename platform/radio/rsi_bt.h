/// What the radio's Bluetooth side says about itself. Like the `rsi_ble_` calls, these need a boot
/// with Bluetooth switched on, and a shutdown undoes whatever they have set.
#pragma once

#include <array>
#include <cstdint>

#include "platform/radio/records/ble.h"
#include "platform/radio/sl_status.h"

struct RsiBtLocalName {
    uint8_t name_len;
    std::array<char, 50> name; ///< NUL-terminated.
    uint8_t reserved;
};

/// Six bytes in upper case with colons between them, most significant first, and a NUL.
using RsiAddressText = std::array<char, 18>;

RsiAddressText rsi_6byte_dev_address_to_ascii(const RsiAddress& address);

/// Whether the radio processor is up with Bluetooth switched on. Takes no time.
bool rsi_bt_is_up();

/// Stores the six bytes of the device's address, least significant first.
sl_status_t rsi_bt_get_local_device_address(uint8_t* address);

/// The value of the Device Name characteristic, of at most 49 bytes.
sl_status_t rsi_bt_set_local_name(const char* name);
sl_status_t rsi_bt_get_local_name(RsiBtLocalName* name);

/// How strongly the connected phone is received.
sl_status_t rsi_bt_get_rssi(const RsiAddress& peer, int8_t* rssi_dbm);
