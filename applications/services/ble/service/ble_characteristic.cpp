#include "applications/services/ble/service/ble_characteristic.h"

#include <algorithm>

#include "lib/kova/core/check.h"
#include "lib/toolbox_k71/wire.h"

BleCharacteristicObject ble_characteristic_make(const BleCharacteristicDescriptor* descriptor) {
    kova_assert(descriptor);
    const uint8_t size = descriptor->initial_data_size;
    return {descriptor, size, std::vector<uint8_t>(size)};
}

const BleCharacteristicDescriptor* ble_characteristic_get_config(
    const BleCharacteristicObject* object) {
    kova_assert(object);
    return object->descriptor;
}

uint8_t ble_characteristic_get_max_data_size(const BleCharacteristicObject* object) {
    kova_assert(object);
    return object->max_data_size;
}

void ble_characteristic_set_data(BleCharacteristicObject* object, std::span<const uint8_t> data) {
    kova_assert(object && ble_characteristic_size_fits(data.size(), object->max_data_size));
    if(object->max_data_size == 0) object->max_data_size = static_cast<uint8_t>(data.size());
    object->data.assign(data.begin(), data.end());
    object->modified = true;
}

void ble_characteristic_set_data_from_remote(BleCharacteristicObject* object,
                                             std::span<const uint8_t> data) {
    ble_characteristic_set_data(object, data);
    object->modified = false;
}

std::span<const uint8_t> ble_characteristic_get_data(const BleCharacteristicObject* object) {
    kova_assert(object);
    return object->data;
}

uint8_t ble_characteristic_get_data_size(const BleCharacteristicObject* object) {
    kova_assert(object);
    return static_cast<uint8_t>(object->data.size());
}

bool ble_characteristic_is_modified(const BleCharacteristicObject* object) {
    kova_assert(object);
    return object->modified;
}

size_t ble_characteristic_fill_update_struct(BleCharacteristicObject* object,
                                             std::span<uint8_t> out) {
    kova_assert(object);
    const BleCharacteristicDataHeader header{object->descriptor->intercom_index,
                                             ble_characteristic_get_data_size(object)};
    const size_t size = sizeof(header) + header.data_size;
    kova_assert(size <= out.size());

    std::ranges::copy(wire::bytes_of(header), out.begin());
    std::ranges::copy(object->data, out.begin() + sizeof(header));
    object->modified = false;
    return size;
}

void ble_characteristic_set_handle(BleCharacteristicObject* object, uint16_t handle) {
    kova_assert(object && object->handle == 0);
    object->handle = handle;
}

void ble_characteristic_set_cccd_handle(BleCharacteristicObject* object, uint16_t handle) {
    kova_assert(object && object->cccd_handle == 0);
    object->cccd_handle = handle;
}

uint16_t ble_characteristic_get_handle(const BleCharacteristicObject* object) {
    kova_assert(object);
    return object->handle;
}

bool ble_characteristic_is_cccd_handle(const BleCharacteristicObject* object, uint16_t handle) {
    kova_assert(object);
    return handle != 0 && handle == object->cccd_handle;
}

void ble_characteristic_set_cccd_value(BleCharacteristicObject* object, uint8_t value) {
    kova_assert(object);
    object->cccd_value = value;
}

uint8_t ble_characteristic_get_cccd_value(const BleCharacteristicObject* object) {
    kova_assert(object);
    return object->cccd_value;
}
