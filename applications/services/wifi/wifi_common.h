/// The messages of the Wi-Fi control channel, as they travel on the host link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "applications/services/wifi/wifi.h"

enum WifiRequestType : uint8_t {
    WifiRequestTypeInit,
    WifiRequestTypeScan,
    WifiRequestTypeConnect,
    WifiRequestTypeDisconnect,
    WifiRequestTypeBackendInfo, ///< The link report, which the host never asks for.
    WifiRequestTypeMax,
};

/// The host's status codes. This side has no use for some of them.
enum WifiStatus : uint8_t {
    WifiStatusOk,
    WifiStatusError,
    WifiStatusTimeout,
    WifiStatusAlreadyConnected,
    WifiStatusAlreadyDisconnected,
    WifiStatusScanNotPossible,
    WifiStatusAccessPointNotFound,
    WifiStatusAuthenticationFailed,
    WifiStatusConfigurationFailed,
    WifiStatusMax,
};

enum WifiSecurityMode : uint8_t {
    WifiSecurityModeOpen,
    WifiSecurityModeWpa,
    WifiSecurityModeWpa2,
    WifiSecurityModeWep,
    WifiSecurityModeWpaWpa2Mixed,
    WifiSecurityModeWpa3,
    WifiSecurityModeWpa3Transition,
    WifiSecurityModeUnsupported,
    WifiSecurityModeMax,
};

/// Each text ends at its first NUL, or with its field.
struct WifiCredentials {
    std::array<char, 34> ssid;
    std::array<char, 64> passphrase;
    WifiSecurityMode security_mode;
};

struct WifiConnectRequest {
    WifiCredentials credentials;
};

struct WifiRequest {
    WifiRequestType type;
    WifiConnectRequest connect_request; ///< The other requests carry nothing here.
};
static_assert(sizeof(WifiRequest) == 100);

struct WifiScanResult {
    std::array<char, 34> ssid;
    WifiSecurityMode security_mode;
    uint8_t rssi; ///< The level in dBm, negated.
};

inline constexpr size_t kWifiMaxScanResults = 28;

struct WifiScanResults {
    std::array<WifiScanResult, kWifiMaxScanResults> data;
    uint8_t count;
};

struct WifiBackendInfo {
    WifiBackendState state;
    std::array<uint8_t, 6> bssid;
    int32_t rssi; ///< In dBm.
    uint16_t channel;
};
static_assert(offsetof(WifiBackendInfo, rssi) == 8 && offsetof(WifiBackendInfo, channel) == 12);

/// Every byte that is not written must be zero, so this has a name for all its padding.
struct WifiResponse {
    WifiRequestType type;
    WifiStatus status;
    uint16_t reserved;
    union {
        std::array<uint8_t, 1012> bytes;
        std::array<uint8_t, 6> hw_address;
        WifiScanResults scan_results;
        WifiBackendInfo backend_info;
    };
};
static_assert(sizeof(WifiResponse) == 1016);
