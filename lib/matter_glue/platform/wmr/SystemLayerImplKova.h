#pragma once

#include "platform/matter/system/layer.h"
#include "platform/matter/system/timer_list.h"

namespace chip::System {

/// The stack's timers: a sorted list, of which only the earliest has the event loop's timer.
class LayerImplKova final : public Layer {
public:
    static LayerImplKova sInstance;

    CHIP_ERROR Init() override;
    void Shutdown() override;
    bool IsInitialized() const override { return mLayerState == State::kInitialized; }
    CHIP_ERROR StartTimer(uint32_t delayMs, TimerCallback callback, void* context) override;
    CHIP_ERROR ExtendTimerTo(uint32_t delayMs, TimerCallback callback, void* context) override;
    bool IsTimerActive(TimerCallback callback, void* context) override;
    uint32_t GetRemainingTime(TimerCallback callback, void* context) override;
    void CancelTimer(TimerCallback callback, void* context) override;
    CHIP_ERROR ScheduleWork(TimerCallback callback, void* context) override;

    /// For the event loop, when its timer has run out. Calls back those timers that are due.
    CHIP_ERROR HandlePlatformTimer();

    CHIP_ERROR StartPlatformTimer(uint32_t delayMs);

private:
    enum class State : uint8_t {
        kUninitialized,
        kInitialized,
    };

    TimerPool mTimerPool;
    TimerList mTimerList;
    bool mHandlingTimerComplete = false;
    State mLayerState = State::kUninitialized;
};

} // namespace chip::System
