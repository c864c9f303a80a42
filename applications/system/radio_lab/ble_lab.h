/// What the Bluetooth laboratory commands have in common.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "lib/cli/shell/cli_shell.h"
#include "platform/radio/sl_wifi_device.h"

namespace lab {

/// The commands boot the radio processor alike, but for these three fields.
constexpr sl_wifi_device_configuration_t ble_configuration(SlWifiCoexistenceMode coex_mode,
                                                           uint32_t tcp_ip_features,
                                                           uint32_t config_features) {
    return {
        .boot_option = kSlWifiBootFirmware,
        .region_code = kSlWifiRegionUs,
        .boot_config = {.oper_mode = SL_WIFI_CLIENT_MODE,
                        .coex_mode = coex_mode,
                        .feature_bit_map = 0x000000B0,
                        .tcp_ip_feature_bit_map = tcp_ip_features,
                        .custom_feature_bit_map = 0x80000000,
                        .ext_custom_feature_bit_map = 0xA0480000,
                        .bt_feature_bit_map = 0xC0000000,
                        .ext_tcp_ip_feature_bit_map = 0x80000000,
                        .ble_feature_bit_map = 0xE81E1A50,
                        .ble_ext_feature_bit_map = 0x00004A02,
                        .config_feature_bit_map = config_features},
    };
}

/// The steps of a bring-up after the boot. Each notifies the shell of how it went, in its command's
/// own words, and returns whether it went well. The format of a failure gets the status.
std::optional<SlWifiFirmwareVersion> show_firmware_version(CliShell* shell, const char* failure);
/// The format of success gets the address as text.
bool show_local_address(CliShell* shell, const char* failure, const char* success);
/// Sets the name, and shows what the radio gives back.
bool set_local_name(CliShell* shell, const char* name, const char* set_failure,
                    const char* get_failure);

/// Advertising data of `size` bytes: the flags (generally discoverable, LE only), the complete
/// name, and zeros.
template <size_t size>
consteval std::array<uint8_t, size> flags_and_name(std::string_view name) {
    constexpr size_t kNameOffset = 5;
    std::array<uint8_t, size> data = {0x02, 0x01, 0x06, static_cast<uint8_t>(1 + name.size()),
                                      0x09};
    std::ranges::copy(name, data.begin() + kNameOffset);
    return data;
}

/// The pause before a refused request is made again.
inline constexpr uint32_t kRetryMs = 500;

/// A number that a sub-command sets between tests.
struct BleSetting {
    uint8_t min;
    uint8_t max;
    const char* usage;

    /// Guards it as `read_setting` does, and prints the usage after any complaint.
    std::optional<uint8_t> read(uint8_t state, KovaString* args) const;
};

inline constexpr BleSetting kChannel = {
    0, 39, "Usage: channel <0..39>\r\n  BLE channels 2402MHz to 2480MHz with 2MHz spacing"};

inline constexpr BleSetting kPhyRate = {
    0, 3, "Usage: phy_rate <0..3>\r\n  PHY 0: 1Mbps, 1: 2Mbps, 2: 125Kbps, 3: 500Kbps"};

inline constexpr BleSetting kPayloadType = {
    0, 7,
    "Usage: payload_type <0..7>\r\n  Payload type\r\n  0: PRBS9, 1: 11110000, 2: 10101010, "
    "3: PRBS15, 4: 11111111, 5: 00000000, 6: 00001111, 7: 01010101"};

} // namespace lab
