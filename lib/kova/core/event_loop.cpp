#include "lib/kova/core/event_loop.h"

#include <utility>

#include "lib/kova/core/event_loop_i.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/thread_i.h"

using namespace kova::event_loop;

namespace {

constexpr const char* TAG = "KovaEventLoop";

constexpr size_t kWakeNotification = 2;
constexpr uint32_t kAllReasons = KovaEventLoopFlagEvent | KovaEventLoopFlagStop |
                                 KovaEventLoopFlagTimer | KovaEventLoopFlagPending |
                                 KovaEventLoopFlagCustom;

uint32_t wait_for_reasons(KovaWait timeout) {
    return rtos::wait_notification(kWakeNotification, kAllReasons, timeout).value_or(0);
}

bool kova_event_loop_signal_callback(uint32_t signal, void* /*arg*/, void* context) {
    kova_assert(context);
    if(signal != KovaSignalExit) return false;
    kova_event_loop_stop(static_cast<KovaEventLoop*>(context));
    return true;
}

void serve_pending_calls(KovaEventLoop& loop) {
    while(const std::unique_ptr<KovaEventLoop::PendingCall> call{loop.pending_queue.pop_front()}) {
        call->callback(call->context);
    }
}

uint32_t take_custom_events(KovaEventLoop& loop) {
    const kova::CriticalSection critical;
    return std::exchange(loop.custom.events, 0);
}

void serve_custom_events(KovaEventLoop& loop) {
    if(loop.custom.callback) loop.custom.callback(take_custom_events(loop), loop.custom.context);
}

} // namespace

void kova::event_loop::check_owner(const KovaEventLoop* loop) {
    kova_check(loop && loop->thread_id == kova_thread_get_current_id());
}

void kova::event_loop::wake(KovaEventLoop& loop, KovaEventLoopFlag reason) {
    rtos::notify(*task_of(loop.thread_id), kWakeNotification, reason);
}

KovaEventLoop* kova_event_loop_alloc() {
    KovaThread& thread = kova::this_thread();
    auto* const loop = new KovaEventLoop{.thread_id = kova_thread_get_id(&thread)};

    // An earlier loop of this thread may have left reasons behind.
    rtos::clear_notification(thread.container, kWakeNotification);
    if(!kova_thread_get_signal_callback(&thread)) {
        kova_thread_set_signal_callback(&thread, kova_event_loop_signal_callback, loop);
    }
    return loop;
}

void kova_event_loop_free(KovaEventLoop* loop) {
    check_owner(loop);
    kova_check(loop->state == KovaEventLoopStateStopped);

    KovaThread& thread = kova::this_thread();
    if(thread.signal_callback == kova_event_loop_signal_callback && thread.signal_context == loop) {
        kova_thread_set_signal_callback(&thread, nullptr, nullptr);
    }

    apply_timer_requests(*loop);
    kova_check(loop->timer_list.empty() && loop->waiting_list.empty());

    // A subscription that was left behind must not keep pointing at this loop.
    while(const KovaEventLoopItem* item = loop->items.front()) {
        kova_event_loop_unsubscribe(loop, item->object);
    }
    while(const KovaEventLoop::PendingCall* call = loop->pending_queue.pop_front()) {
        delete call;
    }
    if(const uint32_t reasons = wait_for_reasons(0)) {
        KOVA_LOG_D(TAG, "Some events were not processed: 0x%lx", reasons);
    }
    delete loop;
}

void kova_event_loop_run(KovaEventLoop* loop) {
    check_owner(loop);
    loop->tick.prev_time = kova_get_tick();
    loop->state = KovaEventLoopStateRunning;

    while(true) {
        const uint32_t reasons = wait_for_reasons(time_to_next_expiry(*loop));
        if(reasons & KovaEventLoopFlagStop) break;
        if(reasons & KovaEventLoopFlagEvent) serve_ready_item(*loop);
        if(reasons & KovaEventLoopFlagTimer) apply_timer_requests(*loop);
        if(reasons & KovaEventLoopFlagPending) serve_pending_calls(*loop);
        if(reasons & KovaEventLoopFlagCustom) serve_custom_events(*loop);
        serve_expiry(*loop);
    }
    loop->state = KovaEventLoopStateStopped;
}

void kova_event_loop_stop(KovaEventLoop* loop) {
    kova_check(loop);
    wake(*loop, KovaEventLoopFlagStop);
}

void kova_event_loop_pend_callback(KovaEventLoop* loop, KovaEventLoopPendingCallback callback,
                                   void* context) {
    check_owner(loop);
    kova_check(callback);
    loop->pending_queue.push_back(*new KovaEventLoop::PendingCall{callback, context});
    wake(*loop, KovaEventLoopFlagPending);
}

void kova_event_loop_set_custom_event_callback(KovaEventLoop* loop,
                                               KovaEventLoopCustomCallback callback,
                                               void* context) {
    check_owner(loop);
    kova_check(callback);

    const kova::CriticalSection critical;
    loop->custom.callback = callback;
    loop->custom.context = context;
    if(loop->custom.events) wake(*loop, KovaEventLoopFlagCustom);
}

void kova_event_loop_set_custom_event(KovaEventLoop* loop, uint32_t events) {
    kova_check(loop);
    const kova::CriticalSection critical;
    loop->custom.events |= events;
    wake(*loop, KovaEventLoopFlagCustom);
}
