#include "applications/services/intercom/intercom_watchdog.h"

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

struct IntercomWatchdog {
    static constexpr uint32_t kQueueSize = 4;

    KovaEventLoop* event_loop = kova_event_loop_alloc();
    kova::Queue<IntercomWatchdogEvent> queue{kQueueSize};
    KovaEventLoopTimer* timer = nullptr;
};

namespace {

constexpr char TAG[] = "IntercomWatchdog";

constexpr uint32_t kLimitMs = 900;
constexpr uint32_t kPauseBeforeStopMs = 100;

void intercom_watchdog_timer_callback(void*) {
    KOVA_LOG_E(TAG, "Stop condition reached");
    const kova::Record<Intercom> intercom{RECORD_INTERCOM};
    intercom_dump_frame(&intercom->rx_frame);
    kova_delay_ms(kPauseBeforeStopMs);
    kova_crash("Stop condition reached");
}

void intercom_watchdog_message_queue_callback(KovaEventLoopObject* object, void* context) {
    auto* instance = static_cast<IntercomWatchdog*>(context);
    kova_check(object == instance->queue.handle());

    while(const std::optional event = instance->queue.get(0)) {
        switch(*event) {
        case IntercomWatchdogEventArm:
            kova_event_loop_timer_start(instance->timer, kLimitMs);
            break;
        case IntercomWatchdogEventDisarm:
            kova_event_loop_timer_stop(instance->timer);
            break;
        default:
            kova_crash("Invalid IntercomWatchdogEvent value");
        }
    }
}

IntercomWatchdog* intercom_watchdog_alloc() {
    auto* instance = new IntercomWatchdog;
    instance->timer =
        kova_event_loop_timer_alloc(instance->event_loop, intercom_watchdog_timer_callback,
                                    KovaEventLoopTimerTypeOnce, nullptr);
    kova_event_loop_subscribe_message_queue(instance->event_loop, instance->queue.handle(),
                                            KovaEventLoopEventIn,
                                            intercom_watchdog_message_queue_callback, instance);
    kova_record_create(RECORD_INTERCOM_WATCHDOG, instance);
    return instance;
}

} // namespace

void intercom_watchdog_arm(IntercomWatchdog* instance) {
    kova_check(instance->queue.put(IntercomWatchdogEventArm));
}

void intercom_watchdog_disarm(IntercomWatchdog* instance) {
    kova_check(instance->queue.put(IntercomWatchdogEventDisarm));
}

int32_t intercom_watchdog_srv(void*) {
    kova_event_loop_run(intercom_watchdog_alloc()->event_loop);
    return 0;
}
