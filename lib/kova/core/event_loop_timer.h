/// Timers of an event loop, for the loop's own thread only.
///
/// Starting, stopping and freeing are requests that the loop applies in its next pass; a newer
/// request replaces one that is still waiting.
#pragma once

#include "lib/kova/core/event_loop.h"

struct KovaEventLoopTimer;

enum KovaEventLoopTimerType : uint8_t {
    KovaEventLoopTimerTypeOnce,
    KovaEventLoopTimerTypePeriodic, ///< Keeps its phase, and skips the periods that it missed.
};

using KovaEventLoopTimerCallback = void (*)(void* context);

KovaEventLoopTimer* kova_event_loop_timer_alloc(KovaEventLoop* loop,
                                                KovaEventLoopTimerCallback callback,
                                                KovaEventLoopTimerType type, void* context);

/// The timer will not fire again, and must not be used again.
void kova_event_loop_timer_free(KovaEventLoopTimer* timer);

template <>
struct kova::Free<KovaEventLoopTimer> : kova::FreeWith<kova_event_loop_timer_free> {};

/// Starts or restarts the timer. With an interval of zero ticks it is due on every pass.
void kova_event_loop_timer_start(KovaEventLoopTimer* timer, uint32_t interval);
void kova_event_loop_timer_stop(KovaEventLoopTimer* timer);

/// Does not count a request that the loop has yet to apply.
bool kova_event_loop_timer_is_running(const KovaEventLoopTimer* timer);
