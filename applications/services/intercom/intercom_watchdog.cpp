#include "applications/services/intercom/intercom_watchdog.h"

#include <atomic>
#include <optional>

#include "applications/services/intercom/intercom_i.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/record.h"

enum IntercomWatchdogEvent : uint8_t {
    IntercomWatchdogEventArm,
    IntercomWatchdogEventDisarm,
    IntercomWatchdogEventMax,
};

// While frames follow one another the timer is left running, and each time it is due it looks at
// how long ago the watchdog was last armed. So arming and disarming cost the receive thread only a
// few stores, and the watchdog's thread wakes about once in its time limit rather than every frame.
struct IntercomWatchdog {
    static constexpr uint32_t kQueueSize = 4;

    KovaEventLoop* event_loop = kova_event_loop_alloc();
    kova::Queue<IntercomWatchdogEvent> queue{kQueueSize};
    KovaEventLoopTimer* timer = nullptr;
    std::atomic<bool> is_armed = false;
    std::atomic<uint32_t> armed_at = 0;   ///< The tick of the last arming.
    std::atomic<bool> is_watched = false; ///< The timer runs, and will look.
};

namespace {

constexpr char TAG[] = "IntercomWatchdog";

constexpr uint32_t kLimitMs = 900;
constexpr uint32_t kPauseBeforeStopMs = 100;

[[noreturn]] void stop() {
    KOVA_LOG_E(TAG, "Stop condition reached");
    const kova::Record<Intercom> intercom{RECORD_INTERCOM};
    intercom_dump_frame(&intercom->rx_frame);
    kova_delay_ms(kPauseBeforeStopMs);
    kova_crash("Stop condition reached");
}

// Whoever arms after the first store here finds the watch over and asks for another.
void watch(IntercomWatchdog* instance) {
    instance->is_watched = false;
    if(!instance->is_armed) return;

    // The arming is read before the time. Read after it, an arming that came meanwhile, as the tick
    // moved on, would lie in the future and seem long overdue.
    const uint32_t armed_at = instance->armed_at;
    const uint32_t age = kova_get_tick() - armed_at;
    if(age >= kova_ms_to_ticks(kLimitMs)) stop();
    instance->is_watched = true;
    kova_event_loop_timer_start(instance->timer, kova_ms_to_ticks(kLimitMs) - age);
}

void intercom_watchdog_timer_callback(void* context) {
    watch(static_cast<IntercomWatchdog*>(context));
}

void intercom_watchdog_message_queue_callback(KovaEventLoopObject* object, void* context) {
    auto* instance = static_cast<IntercomWatchdog*>(context);
    kova_check(object == instance->queue.handle());

    while(const std::optional event = instance->queue.get(0)) {
        switch(*event) {
        case IntercomWatchdogEventArm:
            watch(instance);
            break;
        case IntercomWatchdogEventDisarm:
            // The next look finds it disarmed.
            break;
        default:
            kova_crash("Invalid IntercomWatchdogEvent value");
        }
    }
}

/// Built at the service's start, it lives until the power goes.
constinit std::optional<IntercomWatchdog> watchdog;

IntercomWatchdog* intercom_watchdog_alloc() {
    kova_check(!watchdog);
    IntercomWatchdog* const instance = &watchdog.emplace();
    instance->timer =
        kova_event_loop_timer_alloc(instance->event_loop, intercom_watchdog_timer_callback,
                                    KovaEventLoopTimerTypeOnce, instance);
    kova_event_loop_subscribe_message_queue(instance->event_loop, instance->queue.handle(),
                                            KovaEventLoopEventIn,
                                            intercom_watchdog_message_queue_callback, instance);
    kova_record_create(RECORD_INTERCOM_WATCHDOG, instance);
    return instance;
}

} // namespace

void intercom_watchdog_arm(IntercomWatchdog* instance) {
    instance->armed_at = kova_get_tick();
    instance->is_armed = true;
    if(!instance->is_watched.exchange(true)) {
        kova_check(instance->queue.put(IntercomWatchdogEventArm));
    }
}

void intercom_watchdog_disarm(IntercomWatchdog* instance) {
    instance->is_armed = false;
}

int32_t intercom_watchdog_srv(void*) {
    kova_event_loop_run(intercom_watchdog_alloc()->event_loop);
    return 0;
}
