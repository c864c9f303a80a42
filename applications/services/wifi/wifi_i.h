/// The inside of the Wi-Fi service. Unless noted, everything runs in the thread "WifiSrv".
#pragma once

#include "applications/services/intercom/intercom.h"
#include "applications/services/wifi/wifi_common.h"
#include "lib/kova/core/event_loop_timer.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/pubsub.h"
#include "lib/kova/core/semaphore.h"
#include "lwip/netif.h"
#include "platform/radio/sl_wifi.h"

enum WifiEventType : uint8_t {
    WifiEventTypeRequestReceived,
    WifiEventTypeScanFinished,
    WifiEventTypeModuleStats,
};

struct WifiRequestReceivedEvent {
    WifiRequest request;
};

struct WifiScanFinishedEvent {
    sl_status_t status;
};

struct WifiModuleStatsEvent {
    uint8_t state_code;
    uint8_t reason_code;
};

/// What the link's and the radio's threads hand to the service's.
struct WifiEvent {
    WifiEventType type;
    union {
        WifiRequestReceivedEvent request_received;
        WifiScanFinishedEvent scan_finished;
        WifiModuleStatsEvent module_stats;
    };
};

struct Wifi {
    KovaEventLoop* event_loop = nullptr;
    kova::Queue<WifiEvent> event_queue{3};
    KovaEventLoopTimer* info_timer = nullptr;
    /// Ends a scan whose result will never come, as when the radio is shut down under it.
    KovaEventLoopTimer* scan_timer = nullptr;
    KovaPubSub* event_pubsub = nullptr;
    IntercomChannel* intercom_ch_control = nullptr;
    IntercomChannel* intercom_ch_data = nullptr;
    IntercomRxPatience rx_patience{};
    /// Given when a job in the IP stack's thread is done.
    KovaSemaphore* tcpip_lock = nullptr;
    /// Given when the link-local address has become valid, or has turned out to be taken.
    KovaSemaphore* ipv6_ready_semaphore = nullptr;
    struct netif netif = {};
    /// Frames from the host that the radio refused. Only the link's receive thread touches it.
    uint32_t drop_count = 0;
    WifiBackendState state = WifiBackendStateDisconnected;
    bool scan_in_progress = false;
};

/// Waits until the link has taken the response, or drops it if the host has not opened the channel.
void wifi_send_response(Wifi* wifi, const WifiResponse* response);

/// Carries out a request of a type that the host may send, and answers it.
void wifi_request_received_event_handler(Wifi* wifi, const WifiRequestReceivedEvent* event);

/// Has the radio tell the service of the end of a scan.
[[nodiscard]] sl_status_t wifi_listen_for_scans(Wifi* wifi);

/// The scan timer's callback. The context is the service.
void wifi_scan_timeout_callback(void* context);

/// Answers the request that started the scan.
void wifi_scan_finished_event_handler(Wifi* wifi, const WifiScanFinishedEvent* event);

/// Publishes the state if it is a new one.
void wifi_set_state(Wifi* wifi, WifiBackendState state);

/// Follows one of the radio's reports on its association.
void wifi_module_stats_event_handler(Wifi* wifi, const WifiModuleStatsEvent* event);

/// Sends the host one link report. The context is the service.
void wifi_backend_info_callback(void* context);
