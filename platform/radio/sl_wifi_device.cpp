/*
 * Answers the calls that concern the device as a whole: boot, shutdown, region, version and
 * address. Arguments are checked first; what passes goes on to the shared driver functions under
 * the caller's own name, mostly with a lambda that does the work and returns the status. Booting
 * first reduces the configuration to a mode of the simulated radio.
 */
#include "platform/radio/sl_wifi_device.h"

#include "lib/kova/core/log.h"
#include "platform/radio/driver_i.h"
#include "sim/radio/identity.h"
#include "sim/radio/instruments.h"

namespace {

// Coexistence is looked at first, so a Bluetooth-only boot succeeds here whatever its operating
// mode. An access point gets a mode with neither station nor transmit test set, which still
// differs from the nullopt for an unknown operating mode.
std::optional<sim::radio::Mode> mode_of(const SlWifiBootConfig& config) {
    if(config.coex_mode == kSlWifiBleOnlyMode) return sim::radio::Mode{.bluetooth = true};

    sim::radio::Mode mode = {};
    // Bluetooth combines with any mode below: client mode with coexistence 13 sets both
    // `bluetooth` and `station`.
    mode.bluetooth = config.coex_mode == SL_WIFI_SYSTEM_WLAN_BLE_MODE;
    switch(config.oper_mode) {
    case SL_WIFI_CLIENT_MODE:
    case kSlWifiEnterpriseClientMode:
    case kSlWifiConcurrentMode:
        mode.station = true;
        return mode;
    case kSlWifiTransmitTestMode:
        mode.transmit_test = true;
        return mode;
    case kSlWifiAccessPointMode:
        return mode;
    }
    return std::nullopt;
}

} // namespace

sl_status_t sl_wifi_init(const sl_wifi_device_configuration_t* configuration, void*,
                         SlWifiEventHandler event_handler) {
    if(!configuration || configuration->boot_option != kSlWifiBootFirmware) {
        return kSlStatusInvalidParameter;
    }
    if(configuration->mac_address) return kSlStatusNotSupported;
    const std::optional mode = mode_of(configuration->boot_config);
    if(!mode) return kSlStatusInvalidMode;

    const sl_status_t status = radio::boot(__func__, *mode);
    // A failed boot must not touch the handler, which may belong to a radio that is already up.
    if(status == kSlStatusOk) radio::set_wifi_event_handler(event_handler);
    return status;
}

sl_status_t sl_wifi_deinit() {
    return radio::shut_down(__func__);
}

sl_status_t sl_si91x_set_device_region(SlWifiOperatingMode, SlWifiBand band, SlWifiRegion region) {
    // Checked ahead of the radio's state, so a wrong band gets kSlStatusNotSupported even while
    // the radio is down.
    if(band != SL_WIFI_BAND_MODE_2_4GHZ) return kSlStatusNotSupported;
    return radio::command(__func__, [&] {
        sim::radio::record_action("region", {{"code", region}});
        return kSlStatusOk;
    });
}

sl_status_t sl_si91x_disable_radio() {
    return radio::command(__func__, [] {
        sim::radio::switch_wifi_off();
        return kSlStatusOk;
    });
}

sl_status_t sl_wifi_get_firmware_version(SlWifiFirmwareVersion* version) {
    if(!version) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        // Filled by position, so the order must follow the fields of SlWifiFirmwareVersion, where
        // security comes before patch.
        const auto& own = sim::radio::kFirmwareVersion;
        *version = {own.chip_id,  own.rom_id, own.major,       own.minor,
                    own.security, own.patch,  own.customer_id, own.build};
        return kSlStatusOk;
    });
}

void sl_wifi_log_firmware_version(const SlWifiFirmwareVersion* version) {
    KOVA_LOG_I("Radio", "Chip %x, ROM %x, firmware %d.%d.%d, build %d", version->chip_id,
               version->rom_id, version->major, version->minor, version->patch_number,
               version->build_number);
}

sl_status_t sl_wifi_get_mac_address(sl_wifi_interface_t interface, SlMacAddress* address) {
    if(!radio::is_station(interface) || !address) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        *address = sim::radio::kWifiAddress;
        return kSlStatusOk;
    });
}
