/*
 * Turns the driver's GAP calls into operations on the simulated Bluetooth device. Checks that need
 * only the arguments come first and return at once; the work itself sits in a lambda that is
 * handed to `radio::bluetooth_command`, or to `radio::peer_command` with the address if the call
 * concerns a connected phone. Rules that depend on the present state, such as whether the device
 * advertises, are tested inside the lambda, when the command runs.
 */
#include "platform/radio/rsi_ble_gap.h"

#include "platform/radio/rsi_i.h"

namespace ble = sim::radio::ble;

namespace {

// Shared by both public ways to start. They pass their own name in, because `__func__` in here
// would be the same for both. Only the connection is tested at this point; a start during
// advertising is left for `ble::start_advertising` to judge.
sl_status_t start_advertising(const char* function, const RsiBleAdvertiseRequest& request) {
    return radio::bluetooth_command(function, [&] {
        return ble::central::connected() ? kRsiBleCommandDisallowed
                                         : ble::start_advertising(request);
    });
}

} // namespace

// The simulated phones neither look at the device's address nor ask for a scan response.
sl_status_t rsi_ble_set_random_address_with_value(const RsiAddress&) {
    // The address is dropped, but the rule of order is kept: it has to be set before advertising
    // starts.
    return radio::bluetooth_command(
        __func__, [] { return ble::is_advertising() ? kRsiBleCommandDisallowed : kSlStatusOk; });
}

sl_status_t rsi_ble_set_scan_response_data(std::span<const uint8_t> data) {
    // Only the length matters, as the bytes are not stored. Exactly `kRsiBleMaxAdvertiseData`
    // bytes still pass.
    if(data.size() > kRsiBleMaxAdvertiseData) return kSlStatusInvalidParameter;
    return radio::bluetooth_command(__func__, [] { return kSlStatusOk; });
}

sl_status_t rsi_ble_set_advertise_data(std::span<const uint8_t> data) {
    return radio::bluetooth_command(__func__, [&] { return ble::set_advertise_data(data); });
}

sl_status_t rsi_ble_start_advertising_with_values(const RsiBleAdvertiseRequest& request) {
    return start_advertising(__func__, request);
}

sl_status_t rsi_ble_start_advertising() {
    return start_advertising(__func__, {});
}

sl_status_t rsi_ble_stop_advertising() {
    return radio::bluetooth_command(__func__, [] { return ble::stop_advertising(); });
}

sl_status_t rsi_ble_clear_acceptlist() {
    return radio::bluetooth_command(__func__, [] { return ble::clear_accept_list(); });
}

sl_status_t rsi_ble_addto_acceptlist(const RsiAddress& address, uint8_t address_type) {
    return radio::bluetooth_command(__func__,
                                    [&] { return ble::add_to_accept_list(address, address_type); });
}

sl_status_t rsi_ble_get_device_state(uint8_t* state) {
    if(!state) return kSlStatusInvalidParameter;
    // Both flags are read within one command and joined as bits, so a device that does neither
    // gives 0. `state` is written only if the lambda runs.
    return radio::bluetooth_command(__func__, [&] {
        *state = (ble::is_advertising() ? kRsiBleStateAdvertising : 0) |
                 (ble::central::connected() ? kRsiBleStateConnected : 0);
        return kSlStatusOk;
    });
}

sl_status_t rsi_ble_disconnect(const RsiAddress& peer) {
    return radio::peer_command(__func__, peer, [] { return ble::peripheral::disconnect(); });
}

sl_status_t rsi_ble_request_connection_parameters(const RsiAddress& peer, uint16_t interval_min,
                                                  uint16_t interval_max, uint16_t latency,
                                                  uint16_t timeout) {
    // Equal bounds are accepted, and ask for one exact interval.
    if(interval_min > interval_max) return kSlStatusInvalidParameter;
    return radio::peer_command(__func__, peer, [&] {
        // Only the upper bound is passed on: a request for 24 to 40 asks for 40. `interval_min`
        // serves for the check above and nothing else.
        return ble::peripheral::update_parameters(interval_max, latency, timeout);
    });
}

sl_status_t rsi_ble_request_data_length(const RsiAddress& peer, uint16_t octets, uint16_t time_us) {
    return radio::peer_command(__func__, peer,
                               [&] { return ble::peripheral::set_data_length(octets, time_us); });
}

// The unnamed last parameter is the `options` of the declaration. It has no influence on the PHY
// that is asked for.
sl_status_t rsi_ble_request_phy(const RsiAddress& peer, uint8_t tx_phy, uint8_t rx_phy, uint16_t) {
    return radio::peer_command(__func__, peer,
                               [&] { return ble::peripheral::set_phy(tx_phy, rx_phy); });
}
