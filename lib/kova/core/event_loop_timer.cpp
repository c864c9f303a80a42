#include "lib/kova/core/event_loop_timer.h"

#include <algorithm>
#include <utility>

#include "lib/kova/core/event_loop_i.h"
#include "lib/kova/core/kernel_i.h"

using namespace kova::event_loop;

namespace {

uint32_t time_left(const KovaEventLoopTimer& timer, uint32_t now) {
    return kova::ticks_left(timer.start_time, timer.interval, now);
}

KovaWait time_left(const KovaEventLoop::Tick& tick, uint32_t now) {
    return tick.callback ? kova::ticks_left(tick.prev_time, tick.interval, now) : KovaWaitForever;
}

// Timers that are due at the same moment fire in the order in which they were armed.
void arm(KovaEventLoopTimer& timer, uint32_t now) {
    const uint32_t left = time_left(timer, now);
    timer.owner->timer_list.insert_sorted(
        timer, [=](const KovaEventLoopTimer& other) { return time_left(other, now) > left; });
    timer.active = true;
}

void disarm(KovaEventLoopTimer& timer) {
    if(std::exchange(timer.active, false)) timer.owner->timer_list.remove(timer);
}

void begin_current_period(KovaEventLoopTimer& timer, uint32_t now) {
    const uint32_t into_period =
        timer.interval == 0 ? 0 : (now - timer.start_time) % timer.interval;
    timer.start_time = now - into_period;
}

void check_timer(const KovaEventLoopTimer* timer) {
    kova_check(timer);
    check_owner(timer->owner);
}

void queue_request(KovaEventLoopTimer* timer, KovaEventLoopTimerRequest request) {
    check_timer(timer);
    kova_check(timer->request != KovaEventLoopTimerRequestFree);

    KovaEventLoop& loop = *timer->owner;
    if(timer->request != KovaEventLoopTimerRequestNone) loop.timer_queue.remove(*timer);
    timer->request = request;
    loop.timer_queue.push_back(*timer);
    wake(loop, KovaEventLoopFlagTimer);
}

// Takes the earliest timer off the list, or on to its next period, if it is to fire now.
KovaEventLoopTimer* take_expired_timer(KovaEventLoop& loop, uint32_t now) {
    KovaEventLoopTimer* const timer = loop.timer_list.front();
    if(!timer || time_left(*timer, now) > 0) return nullptr;

    if(timer->request == KovaEventLoopTimerRequestStop ||
       timer->request == KovaEventLoopTimerRequestFree) {
        // The request's own wake-up may have been dropped when the loop was last stopped, and then
        // this timer would block all the others.
        wake(loop, KovaEventLoopFlagTimer);
        return nullptr;
    }

    disarm(*timer);
    if(timer->periodic) {
        begin_current_period(*timer, now);
        arm(*timer, now);
    }
    return timer;
}

} // namespace

KovaEventLoopTimer* kova_event_loop_timer_alloc(KovaEventLoop* loop,
                                                KovaEventLoopTimerCallback callback,
                                                KovaEventLoopTimerType type, void* context) {
    check_owner(loop);
    kova_check(callback && type <= KovaEventLoopTimerTypePeriodic);
    return new KovaEventLoopTimer{
        .owner = loop,
        .callback = callback,
        .context = context,
        .periodic = type == KovaEventLoopTimerTypePeriodic,
    };
}

void kova_event_loop_timer_free(KovaEventLoopTimer* timer) {
    queue_request(timer, KovaEventLoopTimerRequestFree);
}

void kova_event_loop_timer_start(KovaEventLoopTimer* timer, uint32_t interval) {
    queue_request(timer, KovaEventLoopTimerRequestStart);
    timer->next_interval = interval;
}

void kova_event_loop_timer_stop(KovaEventLoopTimer* timer) {
    queue_request(timer, KovaEventLoopTimerRequestStop);
}

bool kova_event_loop_timer_is_running(const KovaEventLoopTimer* timer) {
    check_timer(timer);
    return timer->active;
}

void kova::event_loop::apply_timer_requests(KovaEventLoop& loop) {
    const uint32_t now = kova_get_tick();
    while(KovaEventLoopTimer* const timer = loop.timer_queue.pop_front()) {
        disarm(*timer);
        switch(std::exchange(timer->request, KovaEventLoopTimerRequestNone)) {
        case KovaEventLoopTimerRequestStart:
            timer->interval = timer->next_interval;
            timer->start_time = now;
            arm(*timer, now);
            break;
        case KovaEventLoopTimerRequestStop:
            break;
        case KovaEventLoopTimerRequestFree:
            delete timer;
            break;
        case KovaEventLoopTimerRequestNone:
            kova_crash();
        }
    }
}

KovaWait kova::event_loop::time_to_next_expiry(const KovaEventLoop& loop) {
    const uint32_t now = kova_get_tick();
    const KovaEventLoopTimer* const timer = loop.timer_list.front();
    return std::min(timer ? time_left(*timer, now) : KovaWaitForever, time_left(loop.tick, now));
}

void kova::event_loop::serve_expiry(KovaEventLoop& loop) {
    const uint32_t now = kova_get_tick();
    if(const KovaEventLoopTimer* timer = take_expired_timer(loop, now)) {
        timer->callback(timer->context);
    } else if(time_left(loop.tick, now) == 0) {
        loop.tick.prev_time += loop.tick.interval;
        loop.tick.callback(loop.tick.callback_context);
    }
}
