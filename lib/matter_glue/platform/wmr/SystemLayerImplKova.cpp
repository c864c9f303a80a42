#include "lib/matter_glue/platform/wmr/SystemLayerImplKova.h"

#include <tuple>

#include "platform/matter/system/eventing.h"

namespace chip::System {
namespace {

// Timers that keep restarting themselves must not keep the loop from its events.
constexpr size_t kMaxCallbacksAtOnce = 32;

} // namespace

constinit LayerImplKova LayerImplKova::sInstance;

Layer& SystemLayer() {
    return LayerImplKova::sInstance;
}

CHIP_ERROR LayerImplKova::Init() {
    if(IsInitialized()) return Error::kIncorrectState;
    mLayerState = State::kInitialized;
    return Error::kNone;
}

void LayerImplKova::Shutdown() {
    mLayerState = State::kUninitialized;
}

CHIP_ERROR LayerImplKova::StartTimer(uint32_t delayMs, TimerCallback callback, void* context) {
    PlatformEventing::AssertStackLocked();
    if(!IsInitialized()) return Error::kIncorrectState;

    CancelTimer(callback, context);
    TimerNode* timer = mTimerPool.Create(*this, Now() + delayMs, callback, context);
    if(timer == nullptr) return Error::kNoMemory;

    mTimerList.Add(*timer);
    if(mTimerList.Earliest() == timer && !mHandlingTimerComplete) {
        // All that can fail is waking the loop, whose queue is full then, and so it is awake.
        std::ignore = StartPlatformTimer(delayMs);
    }
    return Error::kNone;
}

CHIP_ERROR LayerImplKova::ExtendTimerTo(uint32_t delayMs, TimerCallback callback, void* context) {
    PlatformEventing::AssertStackLocked();
    if(delayMs == 0) return Error::kInvalidArgument;
    if(GetRemainingTime(callback, context) >= delayMs) return Error::kNone;
    return StartTimer(delayMs, callback, context);
}

bool LayerImplKova::IsTimerActive(TimerCallback callback, void* context) {
    return GetRemainingTime(callback, context) > 0;
}

uint32_t LayerImplKova::GetRemainingTime(TimerCallback callback, void* context) {
    return mTimerList.GetRemainingTime(callback, context);
}

void LayerImplKova::CancelTimer(TimerCallback callback, void* context) {
    PlatformEventing::AssertStackLocked();
    if(!IsInitialized()) return;
    if(TimerNode* timer = mTimerList.Remove(callback, context)) mTimerPool.Release(*timer);
}

CHIP_ERROR LayerImplKova::ScheduleWork(TimerCallback callback, void* context) {
    PlatformEventing::AssertStackLocked();
    if(!IsInitialized()) return Error::kIncorrectState;

    TimerNode* work = mTimerPool.Create(*this, Now(), callback, context);
    if(work == nullptr) return Error::kNoMemory;

    const CHIP_ERROR result = PlatformEventing::ScheduleLambda(
        LambdaBridge::Of([this, work] { mTimerPool.Invoke(*work); }));
    if(Failed(result)) mTimerPool.Release(*work);
    return result;
}

CHIP_ERROR LayerImplKova::HandlePlatformTimer() {
    if(!IsInitialized()) return Error::kIncorrectState;

    const Clock::Timestamp threshold = Now() + 1;
    for(size_t handled = 0; handled < kMaxCallbacksAtOnce; ++handled) {
        TimerNode* timer = mTimerList.PopIfEarlier(threshold);
        if(timer == nullptr) break;
        mHandlingTimerComplete = true;
        mTimerPool.Invoke(*timer);
        mHandlingTimerComplete = false;
    }

    const TimerNode* next = mTimerList.Earliest();
    return next == nullptr ? Error::kNone : StartPlatformTimer(TimeUntil(*next));
}

CHIP_ERROR LayerImplKova::StartPlatformTimer(uint32_t delayMs) {
    if(!IsInitialized()) return Error::kIncorrectState;
    return PlatformEventing::StartTimer(delayMs);
}

} // namespace chip::System
