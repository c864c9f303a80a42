/// What the files of a GATT service share. All of it runs in a turn, under the service's lock.
#pragma once

#include "applications/services/ble/service/ble_service.h"

/// Replaces the error text and clears `ready`.
[[gnu::format(printf, 2, 3)]] void ble_service_set_error(BleServiceObject* service,
                                                         const char* format, ...);

/// Carries out a frame from the host, and answers it if it is an Init or an Update request.
[[nodiscard]] bool ble_service_target_execute(BleServiceObject* service,
                                              const BleServiceFrame& frame);

/// Sends the host the modified values, however few.
void ble_service_command_handler_run(BleServiceObject* service);

using BleServiceExtraAction = void (*)(const BleCharacteristicObject* characteristic);

/// Gives each value of a pack to its characteristic, and then calls `extra_action` if there is one.
/// If any entry is bad it changes nothing, and returns false.
[[nodiscard]] bool ble_service_parse_intercom_service_data(BleServiceObject* service,
                                                           std::span<const uint8_t> pack,
                                                           BleServiceExtraAction extra_action);

/// A pack of the modified values, which then count as sent.
std::vector<uint8_t> ble_service_create_intercom_service_data_pack(BleServiceObject* service);
