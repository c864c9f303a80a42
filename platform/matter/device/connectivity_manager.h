#pragma once

#include "platform/matter/device/event.h"

namespace chip::DeviceLayer {

/// Turns the state of the network into events for the stack.
class ConnectivityManager {
public:
    CHIP_ERROR Init() { return _Init(); }

    /// Sees every event that the event loop does not handle itself, before the other handlers.
    void OnPlatformEvent(const ChipDeviceEvent& event) { _OnPlatformEvent(&event); }

protected:
    ~ConnectivityManager() = default;

    virtual CHIP_ERROR _Init() = 0;
    virtual void _OnPlatformEvent(const ChipDeviceEvent* event) = 0;
};

/// The firmware defines it.
ConnectivityManager& ConnectivityMgr();

} // namespace chip::DeviceLayer
