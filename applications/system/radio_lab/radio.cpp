/*
 * Boots the radio for a test in one of two ways and remembers which, so that shut_down can call
 * the matching counterpart. Only a boot that succeeded here is recorded; a radio started by
 * someone else is therefore not shut down by this object.
 */
#include "applications/system/radio_lab/radio.h"

#include <utility>

#include "applications/services/ble/ble.h"
#include "applications/system/radio_lab/shell.h"
#include "platform/radio/sl_net.h"

namespace lab {

bool Radio::boot(CliShell* shell, const sl_wifi_device_configuration_t& configuration,
                 const char* failure, const char* success) {
    const sl_status_t status = sl_wifi_init(&configuration, nullptr, sl_wifi_default_event_handler);
    return booted(shell, Boot::Device, status, failure, success);
}

bool Radio::boot_client(CliShell* shell, const sl_wifi_device_configuration_t& configuration,
                        const char* failure, const char* success) {
    const sl_status_t status =
        sl_net_init(kSlNetWifiClientInterface, &configuration, nullptr, nullptr);
    return booted(shell, Boot::Client, status, failure, success);
}

bool Radio::booted(CliShell* shell, Boot boot, sl_status_t status, const char* failure,
                   const char* success) {
    if(status == kSlStatusOk) {
        booted_ = boot;
        // The radio only boots once the services' boot has been shut down, so it is the test's now.
        if(boot == Boot::Device) ble_give_up_radio();
    }
    const bool ok = check(shell, status, failure, success);
    // The failure was reported above; this adds what the operator can do about it. booted_ is
    // untouched, so the service keeps its radio.
    if(status == kSlStatusAlreadyInitialized) {
        notify(shell, "The Wi-Fi service holds the radio; `wifi_cli_test wifi_deinit` frees it");
    }
    return ok;
}

std::optional<sl_status_t> Radio::shut_down() {
    // The record is cleared before the shutdown is tried, so a second call returns nothing even if
    // the first one failed. An empty result means there was nothing to shut down, unlike a status.
    const Boot boot = std::exchange(booted_, Boot::None);
    switch(boot) {
    case Boot::None:
        return std::nullopt;
    case Boot::Device:
        return sl_wifi_deinit();
    case Boot::Client:
        return sl_net_deinit(kSlNetWifiClientInterface);
    }
    return std::nullopt;
}

} // namespace lab
