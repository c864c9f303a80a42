/// What the five GATT services are made of.
#pragma once

#include "applications/services/ble/ble_intercom.h"
#include "lib/ble_gatt/ble_gatt.h"

struct BleCharacteristicDescriptor {
    /// Its place in the service, by which a pack names it.
    uint8_t intercom_index;
    Char_UUID_t uuid;
    uint8_t char_properties;
    /// The size of the longest value. Zero leaves that to the first value.
    uint8_t initial_data_size;
    RsiBleSecurity security_permissions;
    const char* name;
};

struct BleServiceDescriptor {
    BleServiceIndex index;
    Char_UUID_t uuid;
    std::span<const BleCharacteristicDescriptor> char_descriptors;
    const char* name;
};

inline constexpr size_t kBleMaxCharacteristicsPerService = 3;

/// In the order of their indexes.
extern const std::array<BleServiceDescriptor, kBleServiceCount> service_config;
