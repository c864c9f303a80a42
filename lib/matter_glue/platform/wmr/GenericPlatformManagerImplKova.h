#pragma once

#include <atomic>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/thread.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/device/platform_manager.h"
#include "platform/rtos/scheduler.h"

namespace chip::DeviceLayer::Internal {

/// The event loop, the stack lock and the loop's one timer, on the core library. `Impl` is the
/// concrete manager, which says how the timers are served: `Impl::HandleTimers()`.
template <typename Impl>
class GenericPlatformManagerImpl_Kova : public PlatformManager {
public:
    static constexpr uint32_t kQueueLength = 64;

    /// False until initialisation has come far enough for the lock to be taken.
    bool HasStackLock() const { return mChipStackLock != nullptr; }

protected:
    ~GenericPlatformManagerImpl_Kova() = default;

    /// The calling thread is the one that will run the event loop.
    CHIP_ERROR _InitChipStack() override {
        vTaskSetTimeOutState(&mNextTimerBaseTime);
        mNextTimerDurationTicks = 0;
        mChipTimerActive = false;
        mEventLoopTask = kova_thread_get_current();

        if(!HasStackLock()) mChipStackLock = kova_mutex_alloc(KovaMutexTypeNormal);
        if(mChipEventQueue != nullptr) {
            kova_check(kova_message_queue_reset(mChipEventQueue) == KovaStatusOk);
        } else {
            mChipEventQueue = kova_message_queue_alloc(kQueueLength, sizeof(ChipDeviceEvent));
        }
        mShouldRunEventLoop = false;

        return InitLayers();
    }

    void _LockChipStack() override {
        kova_check(kova_mutex_acquire(mChipStackLock, KovaWaitForever) == KovaStatusOk);
    }

    void _UnlockChipStack() override {
        kova_check(kova_mutex_release(mChipStackLock) == KovaStatusOk);
    }

    bool _IsChipStackLockedByCurrentThread() const override {
        if(mEventLoopTask == nullptr || !HasStackLock()) return true;
        return kova_mutex_get_owner(mChipStackLock) == kova_thread_get_current_id();
    }

    CHIP_ERROR _PostEvent(const ChipDeviceEvent* event) override {
        if(mChipEventQueue == nullptr) return Error::kInternal;
        const KovaStatus status = kova_message_queue_put(mChipEventQueue, event, kPostWaitTicks);
        if(status == KovaStatusOk) return Error::kNone;
        LogError(LogModule::kDeviceLayer, "Failed to post event to CHIP Platform event queue");
        return ForeignError(ErrorRange::kOs, status);
    }

    CHIP_ERROR _PostBackgroundEvent(const ChipDeviceEvent* event) override {
        return _PostEvent(event);
    }

    size_t _GetQueueSpace() const override { return kova_message_queue_get_space(mChipEventQueue); }

    CHIP_ERROR _StartChipTimer(uint32_t delayMs) override {
        mChipTimerActive = true;
        vTaskSetTimeOutState(&mNextTimerBaseTime);
        mNextTimerDurationTicks = kova_ms_to_ticks(delayMs);

        if(kova_thread_get_current() == mEventLoopTask) return Error::kNone;
        // The loop is asleep, with a wait that it worked out before this timer existed.
        return PostEvent({.type = DeviceEventType::kNoOp});
    }

    bool _IsEventLoopRunning() const override { return mShouldRunEventLoop; }

    void _RunEventLoop() override {
        const StackLock lock;
        if(mShouldRunEventLoop.exchange(true)) {
            LogError(LogModule::kDeviceLayer,
                     "Error trying to run the event loop while it is already running");
            return;
        }

        while(mShouldRunEventLoop) {
            const KovaWait wait = ServeTimer();

            // Only here can another thread have the lock.
            ChipDeviceEvent event{};
            UnlockChipStack();
            bool taken = TakeEvent(event, wait);
            LockChipStack();

            // A flood from the network never lets the queue run empty. So the timers are served
            // between events, and other threads get the lock after a queue's length. No sooner,
            // or those that post under the lock could fill the queue faster than it empties.
            for(uint32_t dispatched = 1; taken; ++dispatched) {
                DispatchEvent(event);
                ServeTimer();
                taken = dispatched < kQueueLength && TakeEvent(event, 0);
            }
        }
    }

private:
    static constexpr KovaWait kPostWaitTicks = 1;

    /// Runs the timers if their time has come, and returns how long the loop may then sleep.
    KovaWait ServeTimer() {
        if(!mChipTimerActive) return KovaWaitForever;
        if(!xTaskCheckForTimeOut(&mNextTimerBaseTime, &mNextTimerDurationTicks)) {
            return mNextTimerDurationTicks;
        }
        mChipTimerActive = false;
        if(const CHIP_ERROR result = Impl::HandleTimers(); Failed(result)) {
            LogError(LogModule::kDeviceLayer, "Error handling CHIP timers: %lx", Code(result));
        }
        return 0;
    }

    bool TakeEvent(ChipDeviceEvent& event, KovaWait wait) {
        return kova_message_queue_get(mChipEventQueue, &event, wait) == KovaStatusOk;
    }

    rtos::TimeOut mNextTimerBaseTime{};
    rtos::Ticks mNextTimerDurationTicks = 0;
    bool mChipTimerActive = false;
    KovaThread* mEventLoopTask = nullptr;
    std::atomic<KovaMutex*> mChipStackLock = nullptr;
    KovaMessageQueue* mChipEventQueue = nullptr;
    std::atomic<bool> mShouldRunEventLoop = false;
};

} // namespace chip::DeviceLayer::Internal
