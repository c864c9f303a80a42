/*
 * Turns the states that the Wi-Fi service publishes into events for the Matter stack. _Init
 * subscribes, and from then on WifiEvent records each state under the stack lock. It reports the
 * change at once when the event loop runs, and otherwise queues a single report for later.
 */
#include "lib/matter_glue/platform/wmr/ConnectivityManagerImpl.h"

#include <array>

#include "applications/services/network/network.h"
#include "applications/services/wifi/wifi.h"
#include "lib/kova/core/record.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/device/platform_manager.h"

namespace chip::DeviceLayer {

constinit ConnectivityManagerImpl ConnectivityManagerImpl::sInstance;

ConnectivityManager& ConnectivityMgr() {
    return ConnectivityManagerImpl::sInstance;
}

CHIP_ERROR ConnectivityManagerImpl::_Init() {
    network_init_current_thread(static_cast<Network*>(kova_record_open(RECORD_NETWORK)));
    // Reset before subscribing, since the callback may run in the other thread as soon as the
    // subscription exists and its state must not be overwritten.
    mIsConnected = false;
    mWifiPubSub = static_cast<KovaPubSub*>(kova_record_open(RECORD_WIFI));
    mPubSubSub = kova_pubsub_subscribe(mWifiPubSub, WifiEvent, this);
    return Error::kNone;
}

void ConnectivityManagerImpl::_OnPlatformEvent(const ChipDeviceEvent* event) {
    LogDetail(LogModule::kDeviceLayer, "Platform event of type %hu",
              static_cast<uint16_t>(event->type));
}

void ConnectivityManagerImpl::WifiEvent(const void* message, void* context) {
    auto& self = *static_cast<ConnectivityManagerImpl*>(context);
    const WifiBackendState state = *static_cast<const WifiBackendState*>(message);
    LogDetail(LogModule::kDeviceLayer, "ConnectivityManagerImpl::WifiEvent(%d)", state);

    // The flags are shared between the Wi-Fi service's thread and the stack's thread, so they are
    // touched only under this lock.
    const StackLock lock;
    // Any state other than connected, including one on the way to a connection, counts as lost.
    self.mIsConnected = state == WifiBackendStateConnected;
    if(PlatformMgr().IsEventLoopRunning()) {
        self.ReportState();
    } else if(!self.mReportDeferred) {
        // Nobody empties the queue yet, and perhaps nobody ever will. One entry stands for all the
        // changes until then.
        self.mReportDeferred =
            !Failed(PlatformMgr().ScheduleWork([](intptr_t) { sInstance.ReportState(); }));
    }
}

// Reads the flag when it runs, not when it was queued. If the link comes up, drops and comes up
// again before the loop starts, the one queued report says that it is up.
void ConnectivityManagerImpl::ReportState() const {
    using enum DeviceEventType;
    const auto change = mIsConnected ? ConnectivityChange::kEstablished : ConnectivityChange::kLost;
    const auto address = mIsConnected ? IpAddressChange::kIpv6Assigned : IpAddressChange::kIpv6Lost;

    // The array's size is kEventsPerChange, so that constant has to grow with any event added
    // here.
    const std::array<ChipDeviceEvent, kEventsPerChange> events = {{
        {.type = kWiFiConnectivityChange, .wifi = change},
        {.type = kInternetConnectivityChange,
         .internet = {.ipv4 = ConnectivityChange::kNoChange, .ipv6 = change}},
        {.type = kInterfaceIpAddressChanged, .address = address},
        {.type = kDnssdRestartNeeded},
    }};
    for(const ChipDeviceEvent& event : events) {
        PlatformMgr().PostEventOrDie(event);
    }
}

} // namespace chip::DeviceLayer
