/// Turns a service's description into the radio's attributes.
#pragma once

#include "platform/radio/rsi_ble_gatt.h"

/// A 128-bit UUID in the order in which it is written.
using BleUuid128 = std::array<uint8_t, 16>;

/// A UUID of either length. Both kinds convert to it.
struct Char_UUID_t {
    constexpr Char_UUID_t(uint16_t uuid) : Char_UUID_16(uuid), uuid_size(sizeof(uuid)) {}
    constexpr Char_UUID_t(const BleUuid128& uuid) : Char_UUID_128(uuid), uuid_size(sizeof(uuid)) {}

    union {
        uint16_t Char_UUID_16;
        BleUuid128 Char_UUID_128;
    };
    uint8_t uuid_size;
};

constexpr RsiUuid128 ble_worker_prepare_128bit_uuid(const BleUuid128& b) {
    const auto word = [&](size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); };
    return {uint32_t{word(0)} << 16 | word(2),
            word(4),
            word(6),
            {b[9], b[8], b[11], b[10], b[15], b[14], b[13], b[12]}};
}

/// The form in which the radio takes a UUID.
constexpr RsiUuid ble_prepare_uuid(const Char_UUID_t& uuid) {
    if(uuid.uuid_size == sizeof(uuid.Char_UUID_16)) {
        return {.size = uuid.uuid_size, .value16 = uuid.Char_UUID_16};
    }
    return {.size = uuid.uuid_size, .value128 = ble_worker_prepare_128bit_uuid(uuid.Char_UUID_128)};
}

/// The Nordic UART service is number 1 of this family; its characteristics count on from 2.
constexpr BleUuid128 ble_nordic_uart_uuid(uint8_t number) {
    return {0x6E, 0x40, 0x00, number, 0xB5, 0xA3, 0xF3, 0x93,
            0xE0, 0xA9, 0xE5, 0x0E,   0x24, 0xDC, 0xCA, 0x9E};
}

struct BleGattCharacteristic {
    RsiUuid uuid;
    uint8_t properties;
    uint8_t config_bitmap;
    std::span<const uint8_t> value;
    /// Holds for the client configuration too.
    RsiBleSecurity security = kRsiBleSecurityNone;
};

struct BleGattHandles {
    uint16_t value;
    uint16_t cccd; ///< Zero if there is none.
};

/// Appends characteristics to the service that `rsi_ble_add_service` has just made.
class BleGattBuilder {
public:
    explicit BleGattBuilder(const RsiBleService& service)
        : service_handler_(service.handler), last_handle_(service.start_handle) {}

    /// Adds the declaration, the value and, if the characteristic notifies or indicates, a client
    /// configuration. It stops at the first call that fails, and returns that call's status.
    [[nodiscard]] sl_status_t add(const BleGattCharacteristic& characteristic,
                                  BleGattHandles* handles);

private:
    [[nodiscard]] sl_status_t add_attribute(const BleGattCharacteristic& attribute);

    uint32_t service_handler_;
    uint16_t last_handle_;
};
