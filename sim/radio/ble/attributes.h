/// The radio's table of GATT attributes, as a phone finds it. Handles count from 1.
#pragma once

#include <string_view>

#include "platform/radio/records/ble.h"
#include "sim/console.h"
#include "sim/radio/processor.h"

namespace sim::radio::ble {

/// A UUID as it is on the air: 2 or 16 bytes, least significant first.
using Uuid = Bytes;

struct Attribute {
    Uuid type;
    uint8_t properties;
    Bytes value;
    RsiBleSecurity security = kRsiBleSecurityNone;
};

/// Null if there is no such handle. Valid until the table grows.
Attribute* find_attribute(uint16_t handle);

/// The client configuration of the characteristic with that value handle, or zero.
uint16_t find_cccd(uint16_t value_handle);

bool is_cccd(const Attribute& attribute);

/// Whether the radio serves the attribute by itself, without telling the firmware.
bool is_built_in(uint16_t handle);

void clear_subscriptions();

/// Stores the handle of the new service's declaration, which also names the service.
Status add_service(const RsiUuid& uuid, uint16_t* handle);

Status add_attribute(uint32_t service, uint16_t handle, const RsiUuid& type, uint8_t properties,
                     RsiBleSecurity security, std::span<const uint8_t> value);

/// The value of the Device Name characteristic.
std::span<const uint8_t> device_name();
Status set_device_name(std::string_view name);

} // namespace sim::radio::ble
