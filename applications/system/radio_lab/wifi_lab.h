/// What the Wi-Fi laboratory commands have in common.
#pragma once

#include "applications/system/radio_lab/arguments.h"
#include "platform/radio/sl_si91x_rf_test.h"

namespace lab {

inline constexpr sl_wifi_device_configuration_t wifi_rf_test_configuration = {
    .boot_option = kSlWifiBootFirmware,
    .region_code = SL_WIFI_REGION_WORLD_DOMAIN,
    .boot_config = {.oper_mode = kSlWifiTransmitTestMode,
                    .feature_bit_map = 0x00000081,
                    .tcp_ip_feature_bit_map = 0x80000004,
                    .custom_feature_bit_map = 0x80000000,
                    .ext_custom_feature_bit_map = 0x20000000,
                    .bt_feature_bit_map = 0x40000000,
                    .ext_tcp_ip_feature_bit_map = 0x80000000,
                    .config_feature_bit_map = 0x00000001},
};

inline constexpr uint16_t kRate6Mbps = 139;

/// The radio's code for each rate, by Mbit/s or modulation and coding scheme.
extern const std::span<const Option> calib_rate_options;

/// The same, followed by names that stand for a typical rate of each standard.
extern const std::span<const Option> wifi_rf_test_rate_options;

inline constexpr int32_t kMinPowerDbm = 2;
inline constexpr int32_t kMaxPowerDbm = 18;

constexpr bool is_wifi_power(int32_t power) {
    return (power >= kMinPowerDbm && power <= kMaxPowerDbm) || power == kSlWifiMaxPower;
}

/// For so long the transmitter runs in the continuous mode before it is given any other unbroken
/// signal.
inline constexpr uint32_t kSettleMs = 200;

} // namespace lab
