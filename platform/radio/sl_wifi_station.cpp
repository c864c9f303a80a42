/*
 * Joins and leaves an access point, sets how the station rejoins, and describes the current
 * association. Each function checks its arguments, then does its work through radio::command,
 * which is also given a duration for joining and leaving. The two queries return kWrongState while
 * there is no association, and then leave the caller's output untouched.
 */
#include "platform/radio/driver_i.h"
#include "platform/radio/sl_wifi.h"
#include "sim/radio/station.h"

namespace station = sim::radio::station;

namespace {

using namespace std::chrono_literals;

// Also the shortest time-out that sl_wifi_connect accepts.
constexpr auto kJoinTime = 200ms;
constexpr auto kLeaveTime = 10ms;

} // namespace

sl_status_t sl_wifi_set_advanced_client_configuration(
    sl_wifi_interface_t interface, const sl_wifi_advanced_client_configuration_t* configuration) {
    if(!radio::is_station(interface) || !configuration) return kSlStatusInvalidParameter;
    if(configuration->first_time_retry_enable) return kSlStatusNotSupported;

    return radio::command(__func__, [&] {
        // The scan interval counts whole seconds, so 10 becomes an interval of ten seconds.
        return station::set_rejoin_policy({
            .missed_beacons = configuration->beacon_missed_count,
            .attempts = configuration->max_retry_attempts,
            .interval = std::chrono::seconds{configuration->scan_interval},
        });
    });
}

sl_status_t sl_wifi_connect(sl_wifi_interface_t interface,
                            const SlWifiClientConfiguration* configuration, uint32_t timeout_ms) {
    if(!radio::is_station(interface) || !configuration) return kSlStatusInvalidParameter;
    const SlWifiSsid& ssid = configuration->ssid;
    // The view built below trusts this length, so it must not exceed the array. A length equal to
    // the array's size is fine, because no terminator is needed.
    if(ssid.length > ssid.value.size()) return kSlStatusInvalidParameter;
    // The time-out is settled up front, as the duration is known: 199 fails at once without trying
    // to join, and 200 goes ahead. Zero fails too, and does not mean waiting forever.
    if(std::chrono::milliseconds{timeout_ms} < kJoinTime) return kSlStatusTimeout;

    const std::string_view passphrase = radio::passphrase(configuration->credential_id);
    return radio::command(__func__, kJoinTime, [&] {
        return station::join({ssid.value.data(), ssid.length}, configuration->security, passphrase);
    });
}

sl_status_t sl_wifi_disconnect(sl_wifi_interface_t interface) {
    if(!radio::is_station(interface)) return kSlStatusInvalidParameter;
    return radio::command(__func__, kLeaveTime, [] { return station::leave(); });
}

sl_status_t sl_wifi_get_wireless_info(SlWifiWirelessInfo* info) {
    if(!info) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        // The fields are copied out within the command, so the caller gets no pointer into the
        // station's state.
        const sim::radio::AccessPoint* point = station::association();
        if(!point) return sim::radio::kWrongState;
        *info = {point->bssid, point->channel};
        return kSlStatusOk;
    });
}

sl_status_t sl_wifi_get_signal_strength(sl_wifi_interface_t interface, int32_t* rssi_dbm) {
    if(!radio::is_station(interface) || !rssi_dbm) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        const sim::radio::AccessPoint* point = station::association();
        if(!point) return sim::radio::kWrongState;
        *rssi_dbm = point->rssi_dbm;
        return kSlStatusOk;
    });
}
