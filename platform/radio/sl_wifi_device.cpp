#include "platform/radio/sl_wifi_device.h"

#include "platform/radio/driver_i.h"
#include "sim/radio/identity.h"

namespace {

std::optional<sim::radio::Mode> mode_of(const SlWifiBootConfig& config) {
    sim::radio::Mode mode = {};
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
    if(status == kSlStatusOk) radio::set_wifi_event_handler(event_handler);
    return status;
}

sl_status_t sl_wifi_deinit() {
    return radio::shut_down(__func__);
}

sl_status_t sl_wifi_get_firmware_version(SlWifiFirmwareVersion* version) {
    if(!version) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        const auto& own = sim::radio::kFirmwareVersion;
        *version = {own.chip_id,  own.rom_id, own.major,       own.minor,
                    own.security, own.patch,  own.customer_id, own.build};
        return kSlStatusOk;
    });
}

sl_status_t sl_wifi_get_mac_address(sl_wifi_interface_t interface, SlMacAddress* address) {
    if(!radio::is_station(interface) || !address) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        *address = sim::radio::kWifiAddress;
        return kSlStatusOk;
    });
}
