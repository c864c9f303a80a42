#include "applications/services/ble/service/ble_characteristic.h"

#include "lib/kova/core/check.h"

BleCharacteristicObject::BleCharacteristicObject(const BleCharacteristicDescriptor* config)
    : descriptor(config),
      data(config->initial_data_size),
      max_data_size(config->initial_data_size) {}

void ble_characteristic_set_data(BleCharacteristicObject* characteristic,
                                 std::span<const uint8_t> data) {
    kova_assert(characteristic);
    kova_assert(ble_characteristic_size_fits(data.size(), characteristic->max_data_size));

    if(characteristic->max_data_size == 0) {
        characteristic->max_data_size = static_cast<uint8_t>(data.size());
    }
    characteristic->data.assign(data.begin(), data.end());
    characteristic->modified = true;
}

void ble_characteristic_set_data_from_remote(BleCharacteristicObject* characteristic,
                                             std::span<const uint8_t> data) {
    ble_characteristic_set_data(characteristic, data);
    characteristic->modified = false;
}
