// The link state, as the radio's reports move it, and the link report that tells it to the host.

#include "applications/services/wifi/wifi_i.h"
#include "applications/services/wifi/wifi_net.h"
#include "applications/services/wifi/wifi_util.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"

namespace {

constexpr char TAG[] = "Wifi";

constexpr uint32_t kReportIntervalMs = 15000;

constexpr uint8_t kClassMask = 0xF0;
constexpr uint8_t kClassAssociated = 0x80;
constexpr uint8_t kClassUnassociated = 0x90;

constexpr uint8_t kReasonMask = 0x7F;
constexpr uint8_t kReasonNoResponse = 1;
constexpr uint8_t kReasonAuthenticationDenied = 2;
constexpr uint8_t kReasonNotFound = 3;
constexpr uint8_t kReasonUserRequest = 6;
constexpr uint8_t kReasonWrongKey = 8;
constexpr uint8_t kReasonBeaconLoss = 16;

void handle_association(Wifi* wifi) {
    if(wifi->state == WifiBackendStateDisconnected) {
        KOVA_LOG_W(TAG, "Association while disconnected");
    } else if(wifi->state == WifiBackendStateReconnecting) {
        wifi_net_tcpip_netif_up(wifi);
        wifi_set_state(wifi, WifiBackendStateConnected);
    }
}

void handle_disassociation(Wifi* wifi, uint8_t reason) {
    const bool reconnecting = wifi->state == WifiBackendStateReconnecting;
    switch(reason) {
    case kReasonNoResponse:
    case kReasonBeaconLoss:
        if(wifi->state == WifiBackendStateConnected) {
            wifi_set_state(wifi, WifiBackendStateReconnecting);
            wifi_net_tcpip_netif_down(wifi);
        }
        KOVA_LOG_D(TAG, "No response from AP, current state: %d", wifi->state);
        break;
    case kReasonAuthenticationDenied:
    case kReasonWrongKey:
        if(reconnecting) {
            KOVA_LOG_W(TAG, "AP credentials were changed, disconnecting");
            wifi_set_state(wifi, WifiBackendStateDisconnected);
        } else {
            KOVA_LOG_T(TAG, "Authentication error");
        }
        break;
    case kReasonNotFound:
        if(reconnecting) wifi_set_state(wifi, WifiBackendStateDisconnected);
        KOVA_LOG_D(TAG, "AP not found, current state: %d", wifi->state);
        break;
    case kReasonUserRequest:
        if(wifi->state != WifiBackendStateDisconnected) {
            KOVA_LOG_W(TAG, "Deassociation by user request while disconnected");
        }
        break;
    default:
        KOVA_LOG_E(TAG, "BUG: Unhandled reason code 0x%hhX, please report", reason);
    }
}

/// Fills in the access point, or nothing if either query fails.
sl_status_t describe_link(WifiBackendInfo& info) {
    SlWifiWirelessInfo wireless;
    sl_status_t status = sl_wifi_get_wireless_info(&wireless);
    if(status != kSlStatusOk) {
        KOVA_LOG_E(TAG, "Failed to get wireless info: %lX", status);
        return status;
    }

    int32_t rssi;
    status = sl_wifi_get_signal_strength(kSlWifiClient24GhzInterface, &rssi);
    if(status != kSlStatusOk) {
        KOVA_LOG_E(TAG, "Failed to get RSSI: %lX", status);
        return status;
    }

    info.bssid = wireless.bssid;
    info.channel = wireless.channel_number;
    info.rssi = rssi;
    return kSlStatusOk;
}

} // namespace

void wifi_set_state(Wifi* wifi, WifiBackendState state) {
    if(wifi->state == state) return;
    wifi->state = state;
    kova_pubsub_publish(wifi->event_pubsub, &wifi->state);
}

void wifi_module_stats_event_handler(Wifi* wifi, const WifiModuleStatsEvent* event) {
    const uint8_t report_class = event->state_code & kClassMask;
    const uint8_t reason = event->reason_code & kReasonMask;

    if(report_class == kClassAssociated) {
        handle_association(wifi);
        kova_event_loop_timer_start(wifi->info_timer, kReportIntervalMs);
    } else if(report_class == kClassUnassociated) {
        handle_disassociation(wifi, reason);
        kova_event_loop_timer_stop(wifi->info_timer);
    } else {
        KOVA_LOG_T(TAG, "Module state: 0x%hhX, reason: 0x%hhX", report_class, reason);
        return;
    }
    kova_event_loop_pend_callback(wifi->event_loop, wifi_backend_info_callback, wifi);
}

void wifi_backend_info_callback(void* context) {
    auto* wifi = static_cast<Wifi*>(context);
    kova_assert(wifi);

    WifiResponse response = {};
    response.type = WifiRequestTypeBackendInfo;
    response.backend_info.state = wifi->state;
    if(wifi->state == WifiBackendStateConnected) {
        response.status = wifi_decode_sl_status(describe_link(response.backend_info));
    }
    wifi_send_response(wifi, &response);
}
