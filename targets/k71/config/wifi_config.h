#pragma once

#include "platform/radio/sl_wifi_device.h"

/// How the radio processor is booted for normal service: a Wi-Fi station beside Bluetooth LE.
inline constexpr sl_wifi_device_configuration_t wifi_config_client = {
    .boot_option = kSlWifiBootFirmware,
    .mac_address = nullptr,
    .band = SL_WIFI_BAND_MODE_2_4GHZ,
    .region_code = SL_WIFI_REGION_WORLD_DOMAIN,
    .boot_config =
        {
            .oper_mode = SL_WIFI_CLIENT_MODE,
            .coex_mode = SL_WIFI_SYSTEM_WLAN_BLE_MODE,
            .feature_bit_map = 0x00000037,
            // Bit 0 bypasses the radio processor's own IP stack, so that we get whole frames.
            .tcp_ip_feature_bit_map = 0x80000001,
            .custom_feature_bit_map = 0x81000400,
            .ext_custom_feature_bit_map = 0xA0402000,
            .bt_feature_bit_map = 0xC0000000,
            .ext_tcp_ip_feature_bit_map = 0x80000000,
            .ble_feature_bit_map = 0xE81E1A50,
            .ble_ext_feature_bit_map = 0x00004A02,
            .config_feature_bit_map = 0x00000001,
        },
    .ta_pool = {.tx = 1, .rx = 1, .global = 1},
    .efuse_data_type = 0,
    .nwp_fw_image_number = 0,
};
