#pragma once

#include <cstdint>

#include "platform/matter/core/ids.h"
#include "platform/matter/system/eventing.h"

namespace chip::DeviceLayer {

/// Types with bit 15 set are public: they reach the handlers given to AddEventHandler.
enum class DeviceEventType : uint16_t {
    kNoOp = 1, ///< Only wakes the event loop.
    kCallWorkFunct = 2,
    kChipLambdaEvent = 3,

    kWiFiConnectivityChange = 0x8000,
    kInternetConnectivityChange = 0x8002,
    kInterfaceIpAddressChanged = 0x800E,
    kCommissioningComplete = 0x800F,
    kFailSafeTimerExpired = 0x8010,
    kDnssdRestartNeeded = 0x8013,
    kSecureSessionEstablished = 0x8018,
};

enum class ConnectivityChange : int8_t {
    kLost = -1,
    kNoChange = 0,
    kEstablished = 1,
};

enum class IpAddressChange : uint8_t {
    kIpv6Assigned = 2,
    kIpv6Lost = 3,
};

enum class SecureSessionType : uint8_t {
    kPase = 1,
    kCase = 2,
};

using WorkFunction = void (*)(intptr_t argument);

/// One entry of the event queue. The type says which member of the union holds, if any.
struct ChipDeviceEvent {
    struct Work {
        WorkFunction function;
        intptr_t argument;
    };
    struct InternetChange {
        ConnectivityChange ipv4;
        ConnectivityChange ipv6;
    };

    DeviceEventType type;
    union {
        System::LambdaBridge lambda{}; ///< kChipLambdaEvent
        Work work;                     ///< kCallWorkFunct
        ConnectivityChange wifi;       ///< kWiFiConnectivityChange
        InternetChange internet;       ///< kInternetConnectivityChange
        IpAddressChange address;       ///< kInterfaceIpAddressChanged
        FabricIndex fabricIndex;       ///< kCommissioningComplete, kFailSafeTimerExpired
        SecureSessionType sessionType; ///< kSecureSessionEstablished
    };

    constexpr bool IsPublic() const { return (static_cast<uint16_t>(type) & 0x8000) != 0; }
};
static_assert(sizeof(ChipDeviceEvent) == 40);

} // namespace chip::DeviceLayer
