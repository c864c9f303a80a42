#pragma once

#include <cstdint>

#include "platform/matter/core/error.h"

namespace chip::System {

class Layer;

using TimerCallback = void (*)(Layer* layer, void* context);

/// The stack's timers. A timer is known by its callback and its context together. Callers hold the
/// stack lock, and callbacks run in the event loop with it held. Timers and pending work share 32
/// nodes, beyond which the answer is kNoMemory.
class Layer {
public:
    virtual CHIP_ERROR Init() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsInitialized() const = 0;

    /// Starts a one-shot timer, or starts it anew if it is running.
    virtual CHIP_ERROR StartTimer(uint32_t delayMs, TimerCallback callback, void* context) = 0;

    /// Like StartTimer, but never brings a running timer forward.
    virtual CHIP_ERROR ExtendTimerTo(uint32_t delayMs, TimerCallback callback, void* context) = 0;

    virtual bool IsTimerActive(TimerCallback callback, void* context) = 0;

    /// In milliseconds; 0 for a timer that is due or absent.
    virtual uint32_t GetRemainingTime(TimerCallback callback, void* context) = 0;

    virtual void CancelTimer(TimerCallback callback, void* context) = 0;

    /// Calls back from the event loop, after the events already queued. It cannot be cancelled.
    virtual CHIP_ERROR ScheduleWork(TimerCallback callback, void* context) = 0;

protected:
    ~Layer() = default;
};

/// The firmware defines it.
Layer& SystemLayer();

/// Makes a timer callback of a method: `StartTimer(500, Call<Door, &Door::Close>, this)`.
template <typename T, void (T::*Method)()>
void Call(Layer*, void* object) {
    (static_cast<T*>(object)->*Method)();
}

} // namespace chip::System
