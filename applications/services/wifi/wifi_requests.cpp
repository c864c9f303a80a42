// The host's requests, which run one at a time and in the order of their arrival.

#include <algorithm>
#include <cstring>
#include <memory>

#include "applications/services/wifi/wifi_i.h"
#include "applications/services/wifi/wifi_util.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "platform/radio/sl_net.h"

namespace {

constexpr char TAG[] = "Wifi";

constexpr int kConnectAttempts = 3;
constexpr uint32_t kConnectPauseMs = 250;
constexpr uint32_t kScanTimeoutMs = 10000;

sl_status_t wifi_init_request_handler(Wifi*, const WifiRequest*, WifiResponse* response) {
    KOVA_LOG_D(TAG, "Init");
    const sl_status_t status =
        sl_wifi_get_mac_address(kSlWifiClientInterface, &response->hw_address);
    if(status != kSlStatusOk) KOVA_LOG_E(TAG, "Failed to get MAC address: %lX", status);
    return status;
}

sl_status_t wifi_scan_request_handler(Wifi* wifi, const WifiRequest*, WifiResponse*) {
    KOVA_LOG_D(TAG, "Scan");
    SlWifiScanConfiguration configuration = default_wifi_scan_configuration;
    configuration.type = kSlWifiScanExtended;

    // A laboratory command may have taken the callback, or booted the radio anew. The callback is
    // taken back only once the radio has accepted the scan: while the operator's runs, its results
    // are the operator's. No result can come before the radio has listened on a channel.
    sl_status_t status = sl_wifi_start_scan(kSlWifiClient24GhzInterface, nullptr, &configuration);
    if(status == kSlStatusInProgress) {
        if(const sl_status_t listening = wifi_listen_for_scans(wifi)) status = listening;
    }
    if(status == kSlStatusInProgress) {
        wifi->scan_in_progress = true;
        kova_event_loop_timer_start(wifi->scan_timer, kScanTimeoutMs);
    } else {
        KOVA_LOG_E(TAG, "Failed to initiate scan: %lX", status);
    }
    return status;
}

sl_status_t store_credentials(const WifiCredentials& credentials) {
    sl_net_wifi_client_profile_t profile = {};
    profile.config.security = wifi_encode_security_mode(credentials.security_mode);
    profile.config.credential_id = kSlNetCredentialId;
    SlWifiSsid& ssid = profile.config.ssid;
    ssid.length = static_cast<uint8_t>(strnlen(credentials.ssid.data(), ssid.value.size()));
    std::copy_n(credentials.ssid.begin(), ssid.length, ssid.value.begin());

    sl_status_t status = sl_net_set_profile(kSlNetWifiClientInterface, kSlNetProfileId, &profile);
    if(status != kSlStatusOk) {
        KOVA_LOG_E(TAG, "Failed to set Wifi profile: %lX", status);
        return status;
    }
    if(credentials.security_mode == WifiSecurityModeOpen) return kSlStatusOk;

    const auto& passphrase = credentials.passphrase;
    status = sl_net_set_credential(kSlNetCredentialId, kSlNetCredentialPsk, passphrase.data(),
                                   strnlen(passphrase.data(), passphrase.size()));
    if(status != kSlStatusOk) KOVA_LOG_E(TAG, "Failed to set Wifi passphrase: %lX", status);
    return status;
}

sl_status_t wifi_connect_request_handler(Wifi* wifi, const WifiRequest* request, WifiResponse*) {
    KOVA_LOG_D(TAG, "Connect");
    sl_status_t status = store_credentials(request->connect_request.credentials);
    if(status != kSlStatusOk) return status;

    for(int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        status = sl_net_up(kSlNetWifiClientInterface, kSlNetProfileId);
        if(status == kSlStatusOk) {
            wifi_set_state(wifi, WifiBackendStateConnected);
            return status;
        }
        kova_delay_ms(kConnectPauseMs);
    }
    KOVA_LOG_E(TAG, "Failed to bring Wifi interface UP: %lX", status);
    return status;
}

sl_status_t wifi_disconnect_request_handler(Wifi* wifi, const WifiRequest*, WifiResponse*) {
    KOVA_LOG_D(TAG, "Disconnect");
    const sl_status_t status = sl_net_down(kSlNetWifiClientInterface);
    if(status == kSlStatusOk) {
        wifi_set_state(wifi, WifiBackendStateDisconnected);
    } else {
        KOVA_LOG_E(TAG, "Failed to bring Wifi interface DOWN: %lX", status);
    }
    return status;
}

/// A handler that returns `kSlStatusInProgress` has its request answered later.
using WifiRequestHandler = sl_status_t (*)(Wifi*, const WifiRequest*, WifiResponse*);

constexpr std::array<WifiRequestHandler, WifiRequestTypeMax> wifi_request_handlers = {
    wifi_init_request_handler,
    wifi_scan_request_handler,
    wifi_connect_request_handler,
    wifi_disconnect_request_handler,
    nullptr,
};

/// Moves the networks that the radio has stored into `results`.
sl_status_t take_scan_results(WifiScanResults& results) {
    const auto found = std::make_unique<SlWifiExtendedScanResult[]>(kWifiMaxScanResults);
    size_t count = 0;
    const sl_status_t status = sl_wifi_get_stored_scan_results(
        kSlWifiClient24GhzInterface, found.get(), kWifiMaxScanResults, &count);
    sli_wifi_flush_scan_results_database();
    if(status != kSlStatusOk) return status;

    results.count = static_cast<uint8_t>(std::min(count, kWifiMaxScanResults));
    for(size_t i = 0; i < results.count; ++i) {
        WifiScanResult& entry = results.data[i];
        const auto& ssid = found[i].ssid;
        std::copy_n(ssid.begin(), strnlen(ssid.data(), ssid.size()), entry.ssid.begin());
        entry.security_mode = wifi_decode_security_mode(sl_wifi_security_t{found[i].security_mode});
        entry.rssi = found[i].rssi;
    }
    return kSlStatusOk;
}

} // namespace

void wifi_request_received_event_handler(Wifi* wifi, const WifiRequestReceivedEvent* event) {
    const WifiRequest& request = event->request;
    WifiResponse response = {};
    const sl_status_t status = wifi_request_handlers[request.type](wifi, &request, &response);
    if(status == kSlStatusInProgress) return;

    response.type = request.type;
    response.status = wifi_decode_sl_status(status);
    wifi_send_response(wifi, &response);
}

void wifi_scan_timeout_callback(void* context) {
    const WifiScanFinishedEvent event = {kSlStatusTimeout};
    wifi_scan_finished_event_handler(static_cast<Wifi*>(context), &event);
}

void wifi_scan_finished_event_handler(Wifi* wifi, const WifiScanFinishedEvent* event) {
    if(!wifi->scan_in_progress) {
        KOVA_LOG_W(TAG, "BUG: Unexpected scan response from NWP");
        return;
    }
    wifi->scan_in_progress = false;
    kova_event_loop_timer_stop(wifi->scan_timer);

    WifiResponse response = {};
    sl_status_t status = event->status;
    if(status == kSlStatusOk) {
        status = take_scan_results(response.scan_results);
    } else {
        KOVA_LOG_E(TAG, "Scan finished with error: 0x%lX", status);
    }
    response.type = WifiRequestTypeScan;
    response.status = wifi_decode_sl_status(status);
    wifi_send_response(wifi, &response);
}
