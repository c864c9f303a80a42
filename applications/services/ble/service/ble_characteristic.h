/// One characteristic's value, and where the radio keeps it. Its service's lock guards it.
#pragma once

#include <vector>

#include "applications/services/ble/service/ble_service_config.h"

struct BleCharacteristicObject {
    /// The value starts as zeros of the descriptor's size.
    explicit BleCharacteristicObject(const BleCharacteristicDescriptor* config);

    const BleCharacteristicDescriptor* descriptor;
    std::vector<uint8_t> data;
    /// Zero until the first value, if the descriptor leaves it open.
    uint8_t max_data_size;
    /// The phone has written a value that the host has not been sent yet.
    bool modified = false;
    /// The bits of `RsiBleSubscription` that the connected phone has set.
    uint8_t cccd_value = 0;
    /// The handles are zero until the service has been registered.
    uint16_t handle = 0;
    uint16_t cccd_handle = 0;
};

/// Whether a value of that size fits under that maximum, of which zero means "not yet known".
constexpr bool ble_characteristic_size_fits(size_t size, uint8_t max_data_size) {
    return size > 0 && size <= (max_data_size ? max_data_size : UINT8_MAX);
}

/// Takes a value from the phone, for the host to be sent. It must fit.
void ble_characteristic_set_data(BleCharacteristicObject* characteristic,
                                 std::span<const uint8_t> data);

/// Takes a value from the host. It must fit.
void ble_characteristic_set_data_from_remote(BleCharacteristicObject* characteristic,
                                             std::span<const uint8_t> data);
