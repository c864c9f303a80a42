/*
 * Starts scans and hands over the networks found, in one of two ways that the type of the last
 * started scan decides. After an extended scan the end event carries no data, and the networks
 * stay in the scanner for sl_wifi_get_stored_scan_results. After any other type the event carries
 * them, and the scanner forgets them before the handler runs.
 */
#include <algorithm>
#include <memory>

#include "platform/radio/driver_i.h"
#include "platform/radio/sl_wifi.h"
#include "sim/radio/scanner.h"
#include "sim/world.h"

namespace scanner = sim::radio::scanner;

namespace {

constexpr uint8_t kInfrastructureNetwork = 1;

// Set when a scan starts and read when its end is reported, because the report is given nothing
// but the handler.
constinit SlWifiScanType running_scan = kSlWifiScanActive;

/// Copies the strongest of the networks found, and returns how many. Runs in the world.
template <typename Entry>
size_t copy_networks(std::span<Entry> entries) {
    const std::span found = scanner::found();
    // Networks beyond the room available are dropped: 12 found with room for 10 gives 10.
    const size_t count = std::min(found.size(), entries.size());
    for(size_t i = 0; i < count; ++i) {
        // The reset matters for short SSIDs, since the copy below writes only as many bytes as the
        // SSID has.
        Entry& entry = entries[i] = {};
        entry.channel = found[i].channel;
        entry.security_mode = found[i].security;
        // Stored without its sign: -60 dBm becomes 60.
        entry.rssi = static_cast<uint8_t>(-found[i].rssi_dbm);
        entry.network_type = kInfrastructureNetwork;
        std::ranges::copy(found[i].ssid, entry.ssid.begin());
        entry.bssid = found[i].bssid;
    }
    return count;
}

} // namespace

void radio::report_scan_end(SlWifiEventHandler handler) {
    if(running_scan == kSlWifiScanExtended) {
        handler(kSlWifiScanResultEvent, nullptr, 0);
        return;
    }

    const auto result = std::make_unique<sl_wifi_scan_result_t>();
    sim::call([&] {
        result->count = static_cast<uint32_t>(copy_networks<SlWifiScanEntry>(result->entries));
        scanner::forget();
    });
    handler(kSlWifiScanResultEvent, result.get(), sizeof(*result));
}

sl_status_t sl_wifi_start_scan(sl_wifi_interface_t interface, const SlWifiSsid* ssid,
                               const SlWifiScanConfiguration* configuration) {
    if(!radio::is_station(interface) || !configuration) return kSlStatusInvalidParameter;
    if(ssid || configuration->periodic_interval != 0) return kSlStatusNotSupported;

    return radio::command(__func__, [&] {
        // The type is remembered only once the scanner has accepted the scan. A refused start thus
        // cannot change how the end of an earlier one is reported.
        const sl_status_t status = scanner::start(configuration->channels_2_4ghz);
        if(status != kSlStatusOk) return status;
        running_scan = configuration->type;
        // This is the answer to a successful start; kSlStatusOk is not returned here.
        return kSlStatusInProgress;
    });
}

sl_status_t sl_wifi_get_stored_scan_results(sl_wifi_interface_t interface,
                                            SlWifiExtendedScanResult* results, size_t capacity,
                                            size_t* count) {
    if(!radio::is_station(interface) || !results || !count) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        *count = copy_networks(std::span{results, capacity});
        return kSlStatusOk;
    });
}

void sli_wifi_flush_scan_results_database() {
    sim::call(scanner::forget);
}
