#pragma once

#include "lib/kova/core/pubsub.h"
#include "platform/matter/device/connectivity_manager.h"

namespace chip::DeviceLayer {

/// Tells the stack of every state that the Wi-Fi service publishes.
class ConnectivityManagerImpl final : public ConnectivityManager {
public:
    /// What each change posts to the event queue. None of them may be lost.
    static constexpr size_t kEventsPerChange = 4;

    static ConnectivityManagerImpl sInstance;

private:
    /// Waits for the IP stack and the Wi-Fi service.
    CHIP_ERROR _Init() override;
    void _OnPlatformEvent(const ChipDeviceEvent* event) override;

    /// Runs in the Wi-Fi service's thread.
    static void WifiEvent(const void* message, void* context);

    void ReportState() const;

    KovaPubSub* mWifiPubSub = nullptr;
    KovaPubSubSubscription* mPubSubSub = nullptr;
    bool mIsConnected = false;
    bool mReportDeferred = false;
};

} // namespace chip::DeviceLayer
