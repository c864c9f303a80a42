/// The Wi-Fi station: scanning, joining and leaving a network.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/radio/sl_wifi_device.h"

enum sl_wifi_security_t : uint16_t {
    SL_WIFI_OPEN = 0,
    SL_WIFI_WPA = 1,
    SL_WIFI_WPA2 = 2,
    SL_WIFI_WEP = 3,
    SL_WIFI_WPA_ENTERPRISE = 4,
    SL_WIFI_WPA2_ENTERPRISE = 5,
    SL_WIFI_WPA_WPA2_MIXED = 6,
    SL_WIFI_WPA3 = 7,
    SL_WIFI_WPA3_TRANSITION = 8,
    SL_WIFI_WPA3_ENTERPRISE = 9,
    SL_WIFI_WPA3_TRANSITION_ENTERPRISE = 10,
};

struct SlWifiSsid {
    std::array<char, 32> value;
    uint8_t length;
};

enum SlWifiScanType : uint8_t {
    /// The end event carries the strongest networks.
    kSlWifiScanActive = 0,
    /// The networks are kept for sl_wifi_get_stored_scan_results.
    kSlWifiScanExtended = 2,
};

struct SlWifiScanConfiguration {
    SlWifiScanType type;
    uint32_t flags;
    uint32_t periodic_interval;
    /// Bit 0 stands for channel 1.
    uint16_t channels_2_4ghz;
    uint32_t channels_5ghz;
    bool low_power;
};

inline constexpr SlWifiScanConfiguration default_wifi_scan_configuration = {
    .type = kSlWifiScanActive,
    .flags = 0,
    .periodic_interval = 0,
    .channels_2_4ghz = 0xFFFF,
    .channels_5ghz = 0xFFFFFFFF,
    .low_power = false,
};

/// One network of an active scan.
struct SlWifiScanEntry {
    uint8_t channel;
    /// A sl_wifi_security_t, as the access point announces it: any value can turn up.
    uint8_t security_mode;
    /// The level in dBm, negated.
    uint8_t rssi;
    uint8_t network_type;
    /// Padded with NUL.
    std::array<char, 34> ssid;
    SlMacAddress bssid;
    std::array<uint8_t, 2> reserved;
};
static_assert(sizeof(SlWifiScanEntry) == 46);

/// The data of an active scan's end event.
struct sl_wifi_scan_result_t {
    uint32_t count;
    uint32_t reserved;
    std::array<SlWifiScanEntry, 16> entries;
};
static_assert(sizeof(sl_wifi_scan_result_t) == 744);

/// One network of an extended scan. The fields are those of SlWifiScanEntry.
struct SlWifiExtendedScanResult {
    uint8_t channel;
    uint8_t security_mode;
    uint8_t rssi;
    uint8_t network_type;
    std::array<char, 34> ssid;
    SlMacAddress bssid;
};
static_assert(sizeof(SlWifiExtendedScanResult) == 44);

struct SlWifiClientConfiguration {
    SlWifiSsid ssid;
    sl_wifi_security_t security;
    /// Names the passphrase given to sl_net_set_credential. An open network needs none.
    uint32_t credential_id;
};

/// How the station notices that it has lost its access point, and how it gets back.
struct sl_wifi_advanced_client_configuration_t {
    uint32_t max_retry_attempts;
    /// Seconds between retries.
    uint32_t scan_interval;
    uint32_t beacon_missed_count;
    /// Retrying a first join is not on offer, so this must be 0.
    uint32_t first_time_retry_enable;
};

struct SlWifiWirelessInfo {
    SlMacAddress bssid;
    uint16_t channel_number;
};

sl_status_t sl_wifi_set_advanced_client_configuration(
    sl_wifi_interface_t interface, const sl_wifi_advanced_client_configuration_t* configuration);

/// Returns kSlStatusInProgress once the scan has started; kSlWifiScanResultEvent tells its end.
/// Looking for one name is not on offer, so `ssid` must be null.
sl_status_t sl_wifi_start_scan(sl_wifi_interface_t interface, const SlWifiSsid* ssid,
                               const SlWifiScanConfiguration* configuration);

/// Copies up to `capacity` networks, strongest first, of those that extended scans have found.
sl_status_t sl_wifi_get_stored_scan_results(sl_wifi_interface_t interface,
                                            SlWifiExtendedScanResult* results, size_t capacity,
                                            size_t* count);

/// Forgets the stored networks, which otherwise pile up from scan to scan.
void sli_wifi_flush_scan_results_database();

/// Joins a network, and returns when the station is associated or has failed.
sl_status_t sl_wifi_connect(sl_wifi_interface_t interface,
                            const SlWifiClientConfiguration* configuration, uint32_t timeout_ms);

/// Leaves the network, or stops trying to get back to it.
sl_status_t sl_wifi_disconnect(sl_wifi_interface_t interface);

/// These two fail unless the station is associated.
sl_status_t sl_wifi_get_wireless_info(SlWifiWirelessInfo* info);
sl_status_t sl_wifi_get_signal_strength(sl_wifi_interface_t interface, int32_t* rssi_dbm);
