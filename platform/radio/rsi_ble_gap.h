/// Advertising, and the one connection that it can lead to. `peer` is the connected phone's
/// address, as its connection event gave it.
#pragma once

#include <span>

#include "platform/radio/records/ble.h"
#include "platform/radio/sl_status.h"

sl_status_t rsi_ble_set_random_address_with_value(const RsiAddress& address);

/// Each takes at most `kRsiBleMaxAdvertiseData` bytes.
sl_status_t rsi_ble_set_advertise_data(std::span<const uint8_t> data);
sl_status_t rsi_ble_set_scan_response_data(std::span<const uint8_t> data);

/// Refused while the device advertises or is connected. A connection ends the advertising.
sl_status_t rsi_ble_start_advertising_with_values(const RsiBleAdvertiseRequest& request);
/// The same, with the defaults of the request.
sl_status_t rsi_ble_start_advertising();
sl_status_t rsi_ble_stop_advertising();

/// The accept list holds identity addresses. It cannot be changed while the device advertises.
sl_status_t rsi_ble_clear_acceptlist();
sl_status_t rsi_ble_addto_acceptlist(const RsiAddress& address, uint8_t address_type);

/// Stores the bits of `RsiBleDeviceState`.
sl_status_t rsi_ble_get_device_state(uint8_t* state);

sl_status_t rsi_ble_disconnect(const RsiAddress& peer);

/// Each of these asks the phone for a change, and an event tells what was agreed. A phone that
/// lacks the feature gives `kRsiBleCommandDisallowed`.
sl_status_t rsi_ble_request_connection_parameters(const RsiAddress& peer, uint16_t interval_min,
                                                  uint16_t interval_max, uint16_t latency,
                                                  uint16_t timeout);
sl_status_t rsi_ble_request_data_length(const RsiAddress& peer, uint16_t octets, uint16_t time_us);
sl_status_t rsi_ble_request_phy(const RsiAddress& peer, uint8_t tx_phy, uint8_t rx_phy,
                                uint16_t options);
