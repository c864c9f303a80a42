/// How a phone finds a characteristic: by reading the declarations, as it would over the air.
#pragma once

#include <string>
#include <string_view>

#include "sim/radio/ble/attributes.h"

namespace sim::radio::ble {

/// From four digits, or from the long form with hyphens.
std::optional<Uuid> parse_uuid(std::string_view text);

/// The same forms, in upper case.
std::string uuid_text(const Uuid& uuid);

struct Characteristic {
    uint8_t properties;
    uint16_t value_handle;
};

/// The first that is declared with that UUID, if its value follows and agrees with the declaration.
std::optional<Characteristic> discover(const Uuid& uuid);

/// The UUIDs of the services, in the order of their handles.
std::vector<Uuid> discover_services();

} // namespace sim::radio::ble
