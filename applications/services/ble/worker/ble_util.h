#pragma once

#include <cstdint>
#include <optional>

/// Searches the radio's attributes, from 1 to `last_handle`, for the characteristic with that
/// 16-bit UUID, and returns the handle of its value.
std::optional<uint16_t> ble_find_characteristic_value_handle_by_uiid(uint16_t uuid,
                                                                     uint16_t last_handle);
