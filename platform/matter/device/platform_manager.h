#pragma once

#include "platform/matter/device/event.h"

namespace chip::DeviceLayer {

/// Hears of the server's start and end, to raise the node's StartUp and ShutDown events.
class PlatformManagerDelegate {
public:
    virtual void OnStartUp(uint32_t softwareVersion) = 0;
    virtual void OnShutDown() = 0;

protected:
    ~PlatformManagerDelegate() = default;
};

/// The event loop and the lock of the stack. All of the stack runs in the loop's thread with the
/// lock held; other threads post events, schedule work or take the lock. The firmware supplies the
/// operations whose names start with an underscore.
class PlatformManager {
public:
    using EventHandler = void (*)(const ChipDeviceEvent* event, intptr_t argument);

    /// Brings up storage, clock, timers and network, unless that has been done.
    CHIP_ERROR InitChipStack();

    void RunEventLoop() { _RunEventLoop(); }
    bool IsEventLoopRunning() const { return _IsEventLoopRunning(); }

    /// The lock is not recursive.
    void LockChipStack() { _LockChipStack(); }
    void UnlockChipStack() { _UnlockChipStack(); }
    bool IsChipStackLockedByCurrentThread() const { return _IsChipStackLockedByCurrentThread(); }

    /// Any thread may post. If the queue stays full for a tick, the event is logged and lost.
    CHIP_ERROR PostEvent(const ChipDeviceEvent& event) { return _PostEvent(&event); }
    void PostEventOrDie(const ChipDeviceEvent& event);
    CHIP_ERROR ScheduleWork(WorkFunction function, intptr_t argument = 0);
    CHIP_ERROR ScheduleBackgroundWork(WorkFunction function, intptr_t argument = 0);

    /// How many more events the queue would take just now.
    size_t GetQueueSpace() const { return _GetQueueSpace(); }

    CHIP_ERROR StartChipTimer(uint32_t delayMs) { return _StartChipTimer(delayMs); }

    /// Adds a handler of public events in front of the others, unless the pair is there already.
    CHIP_ERROR AddEventHandler(EventHandler handler, intptr_t argument = 0);

    void SetDelegate(PlatformManagerDelegate* delegate) { mDelegate = delegate; }

    /// The server calls these, and the delegate hears of it.
    void HandleServerStarted();
    void HandleServerShuttingDown();

protected:
    ~PlatformManager() = default;

    /// The steps of initialisation that follow once the queue and the lock exist.
    CHIP_ERROR InitLayers();

    void DispatchEvent(const ChipDeviceEvent& event);

    virtual CHIP_ERROR _InitChipStack() = 0;
    virtual void _RunEventLoop() = 0;
    virtual bool _IsEventLoopRunning() const = 0;
    virtual void _LockChipStack() = 0;
    virtual void _UnlockChipStack() = 0;
    virtual bool _IsChipStackLockedByCurrentThread() const = 0;
    virtual CHIP_ERROR _PostEvent(const ChipDeviceEvent* event) = 0;
    virtual CHIP_ERROR _PostBackgroundEvent(const ChipDeviceEvent* event) = 0;
    virtual size_t _GetQueueSpace() const = 0;
    virtual CHIP_ERROR _StartChipTimer(uint32_t delayMs) = 0;

private:
    struct Registration {
        EventHandler handler;
        intptr_t argument;
        Registration* next;
    };

    Registration* mHandlers = nullptr;
    PlatformManagerDelegate* mDelegate = nullptr;
    bool mInitialized = false;
};

/// The firmware defines it.
PlatformManager& PlatformMgr();

/// Holds the stack lock for a scope.
class StackLock {
public:
    StackLock() { PlatformMgr().LockChipStack(); }
    StackLock(const StackLock&) = delete;
    StackLock& operator=(const StackLock&) = delete;
    ~StackLock() { PlatformMgr().UnlockChipStack(); }
};

} // namespace chip::DeviceLayer
