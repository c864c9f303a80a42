/// The Wi-Fi service. It boots the radio processor and runs it as a station for the host.
#pragma once

#include <cstdint>

/// The record appears once the boot has been attempted, whether or not it succeeded. Its object is
/// a KovaPubSub that publishes a pointer to the WifiBackendState at each change. Subscribers run
/// in the thread "WifiSrv", and only read the state.
inline constexpr char RECORD_WIFI[] = "wifi";

enum WifiBackendState : uint8_t {
    WifiBackendStateDisconnected,
    WifiBackendStateConnected,
    /// The access point is lost, and the radio processor is trying to get back to it.
    WifiBackendStateReconnecting,
    WifiBackendStateMax,
};

/// The body of the thread "WifiSrv". It never returns.
int32_t wifi_srv(void* context);
