#include "applications/system/radio_lab/ble_lab.h"

#include <cstdio>

#include "applications/system/radio_lab/arguments.h"
#include "applications/system/radio_lab/shell.h"
#include "platform/radio/rsi_bt.h"

namespace lab {

bool boot(CliShell* shell, const sl_wifi_device_configuration_t& configuration, const char* failure,
          const char* success) {
    return check(shell, sl_wifi_init(&configuration, nullptr, sl_wifi_default_event_handler),
                 failure, success);
}

std::optional<SlWifiFirmwareVersion> show_firmware_version(CliShell* shell, const char* failure) {
    SlWifiFirmwareVersion version;
    if(!check(shell, sl_wifi_get_firmware_version(&version), failure)) return std::nullopt;
    notify(shell, "Firmware version is: %x%x.%d.%d.%d.%d.%d.%d", version.chip_id, version.rom_id,
           version.major, version.minor, version.security_version, version.patch_number,
           version.customer_id, version.build_number);
    return version;
}

bool show_local_address(CliShell* shell, const char* failure, const char* success) {
    RsiAddress address;
    if(!check(shell, rsi_bt_get_local_device_address(address.data()), failure)) return false;
    notify(shell, success, rsi_6byte_dev_address_to_ascii(address).data());
    return true;
}

bool set_local_name(CliShell* shell, const char* name, const char* set_failure,
                    const char* get_failure) {
    RsiBtLocalName stored;
    if(!check(shell, rsi_bt_set_local_name(name), set_failure) ||
       !check(shell, rsi_bt_get_local_name(&stored), get_failure)) {
        return false;
    }
    notify(shell, "Local name set to: %s", stored.name.data());
    return true;
}

std::optional<uint8_t> BleSetting::read(uint8_t state, KovaString* args) const {
    if(const std::optional value = read_setting(state, args, min, max)) {
        return static_cast<uint8_t>(*value);
    }
    printf("%s", usage);
    return std::nullopt;
}

} // namespace lab
