/// What the files of the driver's core and of its Wi-Fi side need of each other.
#pragma once

#include <optional>
#include <string_view>

#include "platform/radio/driver.h"
#include "platform/radio/sl_wifi_device.h"

namespace radio {

sl_status_t boot(const char* function, sim::radio::Mode mode);
sl_status_t shut_down(const char* function);

/// The status that `function` has been told to return this time, if any.
std::optional<sl_status_t> ordered_failure(const char* function);

/// Passes every frame that has arrived to the firmware. Runs on the command engine's thread.
void deliver_frames();

/// Names the handler of the Wi-Fi events, until the next shutdown.
void set_wifi_event_handler(SlWifiEventHandler handler);

/// Gives the handler a scan's end, with the networks if the scan was an active one.
void report_scan_end(SlWifiEventHandler handler);

/// The passphrase kept under that id, or an empty one.
std::string_view passphrase(uint32_t credential_id);

constexpr bool is_station(sl_wifi_interface_t interface) {
    return interface == kSlWifiClientInterface || interface == kSlWifiClient24GhzInterface;
}

} // namespace radio
