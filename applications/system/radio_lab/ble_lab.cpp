/*
 * Holds the bring-up steps and the setting guard that the Bluetooth commands share. Each step asks
 * the radio, lets `check` report a failure in the caller's words, and touches the answer only if
 * the request succeeded.
 */
#include "applications/system/radio_lab/ble_lab.h"

#include <cstdio>

#include "applications/system/radio_lab/arguments.h"
#include "applications/system/radio_lab/shell.h"
#include "platform/radio/rsi_bt.h"

namespace lab {

std::optional<SlWifiFirmwareVersion> show_firmware_version(CliShell* shell, const char* failure) {
    SlWifiFirmwareVersion fw_version;
    if(!check(shell, sl_wifi_get_firmware_version(&fw_version), failure)) return std::nullopt;
    notify(shell, "Firmware version is: %x%x.%d.%d.%d.%d.%d.%d", fw_version.chip_id,
           fw_version.rom_id, fw_version.major, fw_version.minor, fw_version.security_version,
           fw_version.patch_number, fw_version.customer_id, fw_version.build_number);
    return fw_version;
}

bool show_local_address(CliShell* shell, const char* failure, const char* success) {
    RsiAddress rsi_app_resp_get_dev_addr;
    if(!check(shell, rsi_bt_get_local_device_address(rsi_app_resp_get_dev_addr.data()), failure)) {
        return false;
    }
    const RsiAddressText local_dev_addr = rsi_6byte_dev_address_to_ascii(rsi_app_resp_get_dev_addr);
    // `success` is used as a format, so it must contain exactly one %s for the address text.
    notify(shell, success, local_dev_addr.data());
    return true;
}

bool set_local_name(CliShell* shell, const char* name, const char* set_failure,
                    const char* get_failure) {
    RsiBtLocalName rsi_app_resp_get_local_name;
    // The || stops at the first failure, so the name is read back only after it was set, and just
    // one failure is reported.
    if(!check(shell, rsi_bt_set_local_name(name), set_failure) ||
       !check(shell, rsi_bt_get_local_name(&rsi_app_resp_get_local_name), get_failure)) {
        return false;
    }
    notify(shell, "Local name set to: %s", rsi_app_resp_get_local_name.name.data());
    return true;
}

std::optional<uint8_t> BleSetting::read(uint8_t state, KovaString* args) const {
    if(const std::optional value = read_setting(state, args, min, max)) {
        // The cast loses nothing, since the value lies between `min` and `max`, which are
        // themselves 8-bit.
        return static_cast<uint8_t>(*value);
    }
    // Also printed when the refusal came from a running test and not from the number.
    printf("%s", usage);
    return std::nullopt;
}

} // namespace lab
