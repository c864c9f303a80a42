/// The radio's Wi-Fi events. Callbacks run on the thread "si91x_async_rx_event", and their data is
/// valid only until they return.
#pragma once

#include <cstdint>

#include "platform/radio/sl_status.h"

/// The low 16 bits are the event's group.
using SlWifiEvent = uint64_t;

enum SlWifiEventGroup : uint16_t {
    kSlWifiScanResultEvents = 0,
    kSlWifiStatisticsEvents = 4,
};

/// Marks an event that reports a failure. Its data is then one sl_status_t.
inline constexpr SlWifiEvent kSlWifiEventFailed = 1U << 31;

/// A scan has ended. The data is a sl_wifi_scan_result_t, or nothing after an extended scan.
inline constexpr SlWifiEvent kSlWifiScanResultEvent = 0;
inline constexpr SlWifiEvent SL_WIFI_STATS_ASYNC_EVENT = 0x20004;
/// The data is a sl_wifi_module_state_stats_response_t.
inline constexpr SlWifiEvent kSlWifiModuleStateEvent = 0x50004;

/// A step of the station's association.
struct sl_wifi_module_state_stats_response_t {
    uint8_t state_code;
    uint8_t reason_code;
};

using SlWifiEventHandler = sl_status_t (*)(SlWifiEvent event, const void* data, uint32_t size);
using SlWifiCallback = sl_status_t (*)(SlWifiEvent event, const void* data, uint32_t size,
                                       void* context);

/// Passes each event to the callback of its group.
sl_status_t sl_wifi_default_event_handler(SlWifiEvent event, const void* data, uint32_t size);

/// Replaces the callback of a group. A null callback removes it.
sl_status_t sl_wifi_set_callback(SlWifiEventGroup group, SlWifiCallback callback, void* context);
