/// One characteristic's value, and where the radio keeps it. Its service's lock guards it, except
/// for the handles, which never change once they are set.
#pragma once

#include <vector>

#include "applications/services/ble/service/ble_service_config.h"

/// Read and changed only through the functions below.
struct BleCharacteristicObject {
    const BleCharacteristicDescriptor* descriptor;
    uint8_t max_data_size;
    std::vector<uint8_t> data;
    bool modified = false;
    uint8_t cccd_value = 0;
    uint16_t handle = 0;
    uint16_t cccd_handle = 0;
};

struct BleCharacteristicDataHeader {
    uint8_t index;
    uint8_t data_size;
};

/// The value starts as zeros of the descriptor's size.
BleCharacteristicObject ble_characteristic_make(const BleCharacteristicDescriptor* descriptor);

const BleCharacteristicDescriptor* ble_characteristic_get_config(
    const BleCharacteristicObject* object);

/// Zero until the first value, if the descriptor leaves it open.
uint8_t ble_characteristic_get_max_data_size(const BleCharacteristicObject* object);

/// Whether a value of that size fits under such a maximum.
constexpr bool ble_characteristic_size_fits(size_t size, uint8_t max_data_size) {
    return size > 0 && size <= (max_data_size ? max_data_size : UINT8_MAX);
}

/// Takes a value from the phone, for the host to be sent. It must fit.
void ble_characteristic_set_data(BleCharacteristicObject* object, std::span<const uint8_t> data);

/// Takes a value from the host. It must fit.
void ble_characteristic_set_data_from_remote(BleCharacteristicObject* object,
                                             std::span<const uint8_t> data);

std::span<const uint8_t> ble_characteristic_get_data(const BleCharacteristicObject* object);
uint8_t ble_characteristic_get_data_size(const BleCharacteristicObject* object);

/// Whether the phone has written a value that the host has not been sent yet.
bool ble_characteristic_is_modified(const BleCharacteristicObject* object);

/// Writes the value as an entry of a pack, and returns the entry's size. It then counts as sent.
size_t ble_characteristic_fill_update_struct(BleCharacteristicObject* object,
                                             std::span<uint8_t> out);

/// Each handle is zero until it is set, which may happen only once.
void ble_characteristic_set_handle(BleCharacteristicObject* object, uint16_t handle);
void ble_characteristic_set_cccd_handle(BleCharacteristicObject* object, uint16_t handle);
uint16_t ble_characteristic_get_handle(const BleCharacteristicObject* object);
bool ble_characteristic_is_cccd_handle(const BleCharacteristicObject* object, uint16_t handle);

/// The bits of `RsiBleSubscription` that the connected phone has set.
void ble_characteristic_set_cccd_value(BleCharacteristicObject* object, uint8_t value);
uint8_t ble_characteristic_get_cccd_value(const BleCharacteristicObject* object);
