/*
 * Routes Wi-Fi events from the radio to the firmware. The listener passes each event to the single
 * handler; if that is sl_wifi_default_event_handler, it goes on to the callback registered for the
 * event's group. Shutdown clears the handler and the registrations, so both must be set again
 * after the next boot.
 */
#include "platform/radio/sl_wifi_event.h"

#include <array>

#include "lib/kova/core/kernel.h"
#include "platform/radio/driver_i.h"

namespace {

struct Registration {
    SlWifiCallback callback;
    void* context;
};

constinit SlWifiEventHandler event_handler = nullptr;

/// By group. The event thread must not find a callback with another's context.
constinit std::array<Registration, kSlWifiStatisticsEvents + 1> registrations = {};

void on_event(uint32_t code, std::span<const uint8_t> data) {
    if(!event_handler) return;
    // The scan code builds this event's data and calls the handler itself, so `data` goes unused.
    if(code == kSlWifiScanResultEvent) {
        radio::report_scan_end(event_handler);
    } else {
        event_handler(code, data.data(), static_cast<uint32_t>(data.size()));
    }
}

void on_shutdown() {
    event_handler = nullptr;
    registrations = {};
}

const radio::Listener kListener{sim::radio::Source::Wifi, on_event, on_shutdown};

} // namespace

void radio::set_wifi_event_handler(SlWifiEventHandler handler) {
    event_handler = handler;
}

sl_status_t sl_wifi_default_event_handler(SlWifiEvent event, const void* data, uint32_t size) {
    // The cast keeps the low 16 bits: 0x50004 becomes group 4, the last slot.
    const auto group = static_cast<uint16_t>(event);
    if(group >= registrations.size()) return kSlStatusOk;

    const auto [callback, context] = [&] {
        // Only the copy is made in the critical section; the callback runs outside it.
        const kova::CriticalSection section;
        return registrations[group];
    }();
    return callback ? callback(event, data, size, context) : kSlStatusOk;
}

sl_status_t sl_wifi_set_callback(SlWifiEventGroup group, SlWifiCallback callback, void* context) {
    if(group >= registrations.size()) return kSlStatusInvalidParameter;
    if(const sl_status_t status = radio::admit(__func__); status != kSlStatusOk) return status;

    const kova::CriticalSection section;
    registrations[group] = {callback, context};
    return kSlStatusOk;
}
