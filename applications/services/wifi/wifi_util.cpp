#include "applications/services/wifi/wifi_util.h"

#include <algorithm>

#include "lib/kova/core/check.h"

namespace {

/// The radio's value for each `WifiSecurityMode`.
constexpr std::array<sl_wifi_security_t, WifiSecurityModeMax> kSecurityOfMode = {
    SL_WIFI_OPEN,
    SL_WIFI_WPA,
    SL_WIFI_WPA2,
    SL_WIFI_WEP,
    SL_WIFI_WPA_WPA2_MIXED,
    SL_WIFI_WPA3,
    SL_WIFI_WPA3_TRANSITION,
    SL_WIFI_OPEN,
};

} // namespace

WifiStatus wifi_decode_sl_status(sl_status_t status) {
    switch(status) {
    case kSlStatusOk:
        return WifiStatusOk;
    case kSlStatusScanNotPossible:
        return WifiStatusScanNotPossible;
    case kSlStatusNoAccessPoint:
        return WifiStatusAccessPointNotFound;
    case kSlStatusJoinRefused:
    case kSlStatusBadPassphrase:
        return WifiStatusAuthenticationFailed;
    default:
        return WifiStatusError;
    }
}

sl_wifi_security_t wifi_encode_security_mode(WifiSecurityMode mode) {
    kova_assert(mode < WifiSecurityModeMax);
    return kSecurityOfMode[mode];
}

WifiSecurityMode wifi_decode_security_mode(sl_wifi_security_t security) {
    const auto found = std::ranges::find(kSecurityOfMode, security);
    if(found == kSecurityOfMode.end()) return WifiSecurityModeUnsupported;
    return static_cast<WifiSecurityMode>(found - kSecurityOfMode.begin());
}
