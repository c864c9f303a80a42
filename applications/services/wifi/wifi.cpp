#include <memory>
#include <optional>

#include "applications/services/network/network.h"
#include "applications/services/wifi/wifi_i.h"
#include "applications/services/wifi/wifi_net.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "lib/toolbox_k71/wire.h"
#include "platform/radio/sl_net.h"
#include "targets/k71/config/wifi_config.h"

namespace {

constexpr char TAG[] = "Wifi";

constexpr uint32_t kRefusalTimeoutMs = 100;

/// The radio processor retries a lost association on its own, for ever.
constexpr sl_wifi_advanced_client_configuration_t kAdvancedConfiguration = {
    .max_retry_attempts = 0xFFFFFFFF,
    .scan_interval = 5,
    .beacon_missed_count = 40,
    .first_time_retry_enable = 0,
};

/// Holds the calling thread for as long as the queue is full.
void post(void* context, const WifiEvent& event) {
    kova_check(static_cast<Wifi*>(context)->event_queue.put(event));
}

/// Answers a request that will not be carried out, ahead of those that wait in the queue.
void refuse(Wifi* wifi, WifiRequestType type) {
    KOVA_LOG_W(TAG, "Refusing a request of type %u: the queue is full", type);
    if(!wifi->intercom_ch_control) return;

    const auto response = std::make_unique<WifiResponse>();
    response->type = type;
    response->status = WifiStatusError;
    // This runs on the link's receive thread, which every channel's frames wait for, so it waits
    // only briefly. A refusal that the link cannot take in that time is dropped.
    (void)intercom_tx(wifi->intercom_ch_control, response.get(), sizeof(*response),
                      kRefusalTimeoutMs);
}

void take_request(Wifi* wifi, const WifiRequest& request) {
    const WifiEvent event{.type = WifiEventTypeRequestReceived, .request_received = {request}};
    const auto put = [&](KovaWait timeout) { return wifi->event_queue.put(event, timeout); };
    if(!wifi->rx_patience.offer(put)) refuse(wifi, request.type);
}

// Runs on the link's receive thread. The request is judged whole here, so that "WifiSrv" carries
// out only what it can.
void wifi_intercom_rx_callback(const void* data, size_t size, void* context) {
    const std::optional request = wire::read<WifiRequest>(data, size);
    if(!request) {
        KOVA_LOG_W(TAG, "Ignoring a request of %zu bytes", size);
    } else if(request->type > WifiRequestTypeDisconnect) {
        KOVA_LOG_W(TAG, "Ignoring a request of type %u", request->type);
    } else if(request->type == WifiRequestTypeConnect &&
              request->connect_request.credentials.security_mode >= WifiSecurityModeMax) {
        kova_crash("Invalid WifiSecurityMode value");
    } else {
        take_request(static_cast<Wifi*>(context), *request);
    }
}

// Runs on the radio's event thread.
sl_status_t wifi_scan_callback(SlWifiEvent event, const void* data, uint32_t size, void* context) {
    kova_assert(context);
    const bool failed = event & kSlWifiEventFailed;
    if((event & ~kSlWifiEventFailed) == kSlWifiScanResultEvent) {
        const sl_status_t status =
            failed ? wire::read_prefix<sl_status_t>(data, size).value_or(kSlStatusFail)
                   : kSlStatusOk;
        post(context, {.type = WifiEventTypeScanFinished, .scan_finished = {status}});
    }
    return failed ? kSlStatusFail : kSlStatusOk;
}

// Runs on the radio's event thread.
sl_status_t wifi_stats_callback(SlWifiEvent event, const void* data, uint32_t, void* context) {
    kova_assert(context);
    if(event & kSlWifiEventFailed) return kSlStatusFail;
    if(event != kSlWifiModuleStateEvent) return kSlStatusOk;

    kova_assert(data);
    const auto* report = static_cast<const sl_wifi_module_state_stats_response_t*>(data);
    post(context, {.type = WifiEventTypeModuleStats,
                   .module_stats = {report->state_code, report->reason_code}});
    return kSlStatusOk;
}

void wifi_event_queue_callback(KovaEventLoopObject* object, void* context) {
    auto* wifi = static_cast<Wifi*>(context);
    kova_assert(wifi && object == wifi->event_queue.handle());

    while(const std::optional event = wifi->event_queue.get(0)) {
        switch(event->type) {
        case WifiEventTypeRequestReceived:
            wifi_request_received_event_handler(wifi, &event->request_received);
            break;
        case WifiEventTypeScanFinished:
            wifi_scan_finished_event_handler(wifi, &event->scan_finished);
            break;
        case WifiEventTypeModuleStats:
            wifi_module_stats_event_handler(wifi, &event->module_stats);
            break;
        default:
            kova_crash("Invalid WifiEventType");
        }
    }
}

sl_status_t wifi_init_driver(Wifi* wifi) {
    sl_status_t status =
        sl_net_init(kSlNetWifiClientInterface, &wifi_config_client, nullptr, nullptr);
    if(status != kSlStatusOk) return status;

    status = sl_wifi_set_advanced_client_configuration(kSlWifiClient24GhzInterface,
                                                       &kAdvancedConfiguration);
    if(status != kSlStatusOk) return status;

    status = wifi_listen_for_scans(wifi);
    if(status != kSlStatusOk) return status;

    status = sl_wifi_set_callback(kSlWifiStatisticsEvents, wifi_stats_callback, wifi);
    if(status != kSlStatusOk) return status;

    SlMacAddress address;
    status = sl_wifi_get_mac_address(kSlWifiClient24GhzInterface, &address);
    if(status != kSlStatusOk) return status;

    wifi_net_tcpip_init(wifi, &address);
    return kSlStatusOk;
}

/// Built at the service's start, it lives until the power goes.
constinit std::optional<Wifi> instance;

Wifi* wifi_alloc() {
    kova_check(!instance);
    Wifi* const wifi = &instance.emplace();
    wifi->event_loop = kova_event_loop_alloc();
    wifi->event_pubsub = kova_pubsub_alloc();
    wifi->info_timer = kova_event_loop_timer_alloc(wifi->event_loop, wifi_backend_info_callback,
                                                   KovaEventLoopTimerTypePeriodic, wifi);
    wifi->scan_timer = kova_event_loop_timer_alloc(wifi->event_loop, wifi_scan_timeout_callback,
                                                   KovaEventLoopTimerTypeOnce, wifi);
    wifi->tcpip_lock = kova_semaphore_alloc(1, 0);
    wifi->ipv6_ready_semaphore = kova_semaphore_alloc(1, 0);

    kova_record_open(RECORD_NETWORK);
    kova_event_loop_subscribe_message_queue(wifi->event_loop, wifi->event_queue.handle(),
                                            KovaEventLoopEventIn, wifi_event_queue_callback, wifi);

    auto* intercom = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
    wifi->intercom_ch_control = intercom_channel_open(intercom, IntercomChannelIdWifiControl,
                                                      wifi_intercom_rx_callback, wifi);
    wifi->intercom_ch_data = intercom_channel_open(intercom, IntercomChannelIdWifiData,
                                                   wifi_net_intercom_rx_callback, wifi);

    if(const sl_status_t status = wifi_init_driver(wifi); status != kSlStatusOk) {
        KOVA_LOG_E(TAG, "Failed to initialise Wifi: %lX", status);
    }
    kova_record_create(RECORD_WIFI, wifi->event_pubsub);
    return wifi;
}

} // namespace

sl_status_t wifi_listen_for_scans(Wifi* wifi) {
    return sl_wifi_set_callback(kSlWifiScanResultEvents, wifi_scan_callback, wifi);
}

// The radio's reports queue up behind a response that waits, and once the queue is full the radio's
// event thread waits too, and Bluetooth's events with it. So nothing waits for a host that is not
// there.
void wifi_send_response(Wifi* wifi, const WifiResponse* response) {
    if(!intercom_channel_await_peer_ready(wifi->intercom_ch_control, 0)) return;
    kova_check(intercom_tx(wifi->intercom_ch_control, response, sizeof(*response),
                           KovaWaitForever) == sizeof(*response));
}

int32_t wifi_srv(void*) {
    kova_event_loop_run(wifi_alloc()->event_loop);
    return 0;
}
