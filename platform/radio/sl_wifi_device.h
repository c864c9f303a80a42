/// Booting the radio processor, shutting it down, and what it says about itself.
#pragma once

#include <array>
#include <cstdint>

#include "platform/radio/sl_status.h"
#include "platform/radio/sl_wifi_event.h"

/// Bit 0 selects the station; the bits above it narrow the choice to a band.
using sl_wifi_interface_t = uint32_t;
inline constexpr sl_wifi_interface_t kSlWifiClientInterface = 1;
inline constexpr sl_wifi_interface_t kSlWifiClient24GhzInterface = 5;

using SlMacAddress = std::array<uint8_t, 6>;

enum SlWifiBand : uint8_t {
    SL_WIFI_BAND_MODE_2_4GHZ = 0,
};

enum SlWifiRegion : uint8_t {
    kSlWifiRegionDefault = 0,
    kSlWifiRegionUs = 1,
    SL_WIFI_REGION_WORLD_DOMAIN = 4,
};

enum SlWifiOperatingMode : uint16_t {
    SL_WIFI_CLIENT_MODE = 0,
    kSlWifiEnterpriseClientMode = 2,
    kSlWifiAccessPointMode = 6,
    kSlWifiTransmitTestMode = 8,
    kSlWifiConcurrentMode = 9,
};

enum SlWifiCoexistenceMode : uint16_t {
    kSlWifiWlanOnlyMode = 0,
    kSlWifiBleOnlyMode = 12,
    SL_WIFI_SYSTEM_WLAN_BLE_MODE = 13,
};

/// The boot option that starts the radio processor's own firmware; there is no other.
inline constexpr uint8_t kSlWifiBootFirmware = 0x31;

struct SlWifiBootConfig {
    SlWifiOperatingMode oper_mode = SL_WIFI_CLIENT_MODE;
    SlWifiCoexistenceMode coex_mode = kSlWifiWlanOnlyMode;
    uint32_t feature_bit_map = 0;
    uint32_t tcp_ip_feature_bit_map = 0;
    uint32_t custom_feature_bit_map = 0;
    uint32_t ext_custom_feature_bit_map = 0;
    uint32_t bt_feature_bit_map = 0;
    uint32_t ext_tcp_ip_feature_bit_map = 0;
    uint32_t ble_feature_bit_map = 0;
    uint32_t ble_ext_feature_bit_map = 0;
    uint32_t config_feature_bit_map = 0;
};

/// How the radio processor shares out its buffers.
struct SlWifiBufferRatios {
    uint8_t tx = 0;
    uint8_t rx = 0;
    uint8_t global = 0;
};

struct sl_wifi_device_configuration_t {
    uint8_t boot_option = 0;
    /// Null for the radio processor's own address, which is the only choice on offer.
    const SlMacAddress* mac_address = nullptr;
    SlWifiBand band = SL_WIFI_BAND_MODE_2_4GHZ;
    SlWifiRegion region_code = kSlWifiRegionDefault;
    SlWifiBootConfig boot_config = {};
    SlWifiBufferRatios ta_pool = {};
    uint8_t efuse_data_type = 0;
    uint8_t nwp_fw_image_number = 0;
};

struct SlWifiFirmwareVersion {
    uint8_t chip_id;
    uint8_t rom_id;
    uint8_t major;
    uint8_t minor;
    uint8_t security_version;
    uint8_t patch_number;
    uint8_t customer_id;
    uint16_t build_number;
};

/// Boots the radio processor. While it is up, a second boot gets kSlStatusAlreadyInitialized;
/// while it is down, every other radio call gets kSlStatusNotInitialized.
sl_status_t sl_wifi_init(const sl_wifi_device_configuration_t* configuration, void* device_context,
                         SlWifiEventHandler event_handler);

/// Shuts the radio processor down. Undelivered events and all callbacks are forgotten.
sl_status_t sl_wifi_deinit();

/// Applies a region's limits on channels and power.
sl_status_t sl_si91x_set_device_region(SlWifiOperatingMode mode, SlWifiBand band,
                                       SlWifiRegion region);

/// Switches the Wi-Fi radio off until the next boot, and leaves the air to Bluetooth.
sl_status_t sl_si91x_disable_radio();

sl_status_t sl_wifi_get_firmware_version(SlWifiFirmwareVersion* version);

/// Writes a version into the log.
void sl_wifi_log_firmware_version(const SlWifiFirmwareVersion* version);

sl_status_t sl_wifi_get_mac_address(sl_wifi_interface_t interface, SlMacAddress* address);
