// The thread "IntercomSrv", which transmits frames and keeps the two sides in step.

#include <optional>

#include "applications/services/intercom/intercom_i.h"
#include "applications/services/intercom/intercom_sync.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "lib/toolbox_k71/wire.h"
#include "targets/k71/kova_hal/kova_hal_resources.h"
#include "targets/k71/kova_hal/kova_hal_serial_control.h"

namespace {

constexpr uint32_t kBaudRate = 11'250'000;
constexpr uint32_t kRxThreadStackSize = 2048;
constexpr uint32_t kTxLimitMs = 1000;
constexpr uint32_t kQuietAfterSyncMs = 100;
constexpr uint32_t kFirstSyncPauseMs = 500;
constexpr int kFirstSyncAttempts = 10;

enum CustomEvent : uint32_t {
    kSyncRequested = 1 << 0,
    kTxComplete = 1 << 1, ///< Raised only when the slot has been claimed.
    kTxUnwatched = 1 << 2,
};

void intercom_gpio_irq_callback(void* context) {
    kova_hal_gpio_remove_int_callback(&gpio_u5_irq);
    kova_event_loop_set_custom_event(static_cast<Intercom*>(context)->event_loop, kSyncRequested);
}

void release_tx_slot(Intercom* instance) {
    kova_check(kova_semaphore_release(instance->tx_semaphore) == KovaStatusOk);
}

// The slot passes straight from here to the next sender, without a turn of the link's thread, so
// that the wire waits only for the copy into the frame. Only a synchronisation needs that thread.
void serial_tx_callback(KovaHalSerialHandle*, KovaHalSerialTxEvent event, void* context) {
    if(!(event & KovaHalSerialTxEventComplete)) return;
    auto* instance = static_cast<Intercom*>(context);
    instance->is_tx_in_flight = false;
    if(instance->is_slot_claimed) {
        kova_event_loop_set_custom_event(instance->event_loop, kTxComplete);
    } else {
        release_tx_slot(instance);
    }
}

void serial_rx_callback(KovaHalSerialHandle*, KovaHalSerialRxEvent event, void* context) {
    if(event & KovaHalSerialRxEventData) {
        intercom_rx_signal(static_cast<Intercom*>(context), IntercomRxFlagFrame);
    }
}

// Rather than start and stop the timer for every frame, it is left running while frames follow
// one another, and each time it is due it looks at the frame then in flight. Senders ask for it
// only when it has stopped.
void watch_transmission(Intercom* instance) {
    instance->is_tx_watched = false;
    if(!instance->is_tx_in_flight) return;

    // The start is read before the time, as the watchdog reads its arming, so that a frame that
    // starts meanwhile cannot seem to have started in the future.
    const uint32_t started_at = instance->tx_started_at;
    const uint32_t age = kova_get_tick() - started_at;
    if(age >= kova_ms_to_ticks(kTxLimitMs)) {
        // Should the frame still leave, the slot must not pass to another sender.
        instance->is_slot_claimed = true;
        intercom_error_handler(instance, IntercomErrorTransmit);
    }
    instance->is_tx_watched = true;
    kova_event_loop_timer_start(instance->tx_timer, kova_ms_to_ticks(kTxLimitMs) - age);
}

void intercom_tx_timer_callback(void* context) {
    watch_transmission(static_cast<Intercom*>(context));
}

void await_rx_thread(Intercom* instance) {
    kova_check(kova_semaphore_acquire(instance->sync_semaphore, KovaWaitForever) == KovaStatusOk);
}

// Reception must be stopped and the transmit slot held. On return reception runs again, but the
// slot has been given back only on success. Only a first synchronisation may fail and return.
bool intercom_try_sync(Intercom* instance) {
    const bool success = intercom_sync_serial(instance->serial);
    if(success) {
        kova_hal_gpio_add_int_callback(&gpio_u5_irq, GpioConditionFall, intercom_gpio_irq_callback,
                                       instance);
        kova_hal_serial_clear(instance->serial, KovaHalSerialDirectionTxRx);
        intercom_publish_sync_state_change(instance, true);
        instance->is_initial_sync_done = true;
        kova_delay_ms(kQuietAfterSyncMs);
        release_tx_slot(instance);
    } else if(instance->is_initial_sync_done) {
        intercom_error_handler(instance, IntercomErrorSync);
    }
    intercom_rx_signal(instance, IntercomRxFlagRestart);
    await_rx_thread(instance);
    return success;
}

void sync_for_the_first_time(Intercom* instance) {
    for(int attempts_left = kFirstSyncAttempts - 1; attempts_left >= 0; attempts_left--) {
        intercom_sync_request(&gpio_u5_irq);
        intercom_rx_signal(instance, IntercomRxFlagStop);
        await_rx_thread(instance);
        if(intercom_try_sync(instance)) return;

        KOVA_LOG_E(kIntercomTag, "Initial sync failed, retrying (#%d) in %ld ms", attempts_left,
                   kFirstSyncPauseMs);
        kova_delay_ms(kFirstSyncPauseMs);
    }
    intercom_error_handler(instance, IntercomErrorSync);
}

// The host's request is served in steps, between which the loop goes on transmitting: the receive
// thread cannot stop while one of its callbacks is waiting for the transmit slot.
void rx_stopped_callback(KovaEventLoopObject*, void* context) {
    auto* instance = static_cast<Intercom*>(context);
    await_rx_thread(instance);
    // Said first, so that a frame that ends meanwhile leaves the slot to us, or gives it back in
    // time for the take.
    instance->is_slot_claimed = true;
    if(intercom_do_acquire_tx(instance, 0)) {
        instance->is_slot_claimed = false;
        intercom_try_sync(instance);
    }
}

void take_over_from_transmission(Intercom* instance) {
    if(!instance->is_slot_claimed) return;
    instance->is_slot_claimed = false;
    intercom_try_sync(instance);
}

void intercom_custom_event_callback(uint32_t events, void* context) {
    auto* instance = static_cast<Intercom*>(context);
    if(events & kSyncRequested) intercom_rx_signal(instance, IntercomRxFlagStop);
    if(events & kTxComplete) take_over_from_transmission(instance);
    if(events & kTxUnwatched) watch_transmission(instance);
}

/// Built at the service's start, it lives until the power goes.
constinit std::optional<Intercom> intercom;

} // namespace

Intercom* intercom_alloc() {
    kova_check(!intercom);
    Intercom* const instance = &intercom.emplace();
    instance->rx_thread = kova_thread_alloc_service("IntercomRxSrv", kRxThreadStackSize,
                                                    intercom_rx_thread, instance);
    instance->sync_semaphore = kova_semaphore_alloc(1, 0);
    instance->event_loop = kova_event_loop_alloc();
    // The slot starts out taken, so that senders wait for the first synchronisation.
    instance->tx_semaphore = kova_semaphore_alloc(1, 0);
    instance->tx_turn = kova_mutex_alloc(KovaMutexTypeNormal);
    instance->tx_timer = kova_event_loop_timer_alloc(
        instance->event_loop, intercom_tx_timer_callback, KovaEventLoopTimerTypeOnce, instance);
    instance->serial = kova_hal_serial_control_acquire(KovaHalSerialIdUsart0);
    intercom_state_init(instance);
    instance->watchdog = static_cast<IntercomWatchdog*>(kova_record_open(RECORD_INTERCOM_WATCHDOG));

    for(IntercomChannel& channel : instance->handles) {
        intercom_channel_init(&channel, instance);
    }
    kova_event_loop_set_custom_event_callback(instance->event_loop, intercom_custom_event_callback,
                                              instance);

    kova_hal_serial_init(instance->serial, kBaudRate);
    kova_hal_serial_set_hw_flow_control(instance->serial, KovaHalSerialHwFlowControlRtsCts);
    kova_hal_serial_set_callback(instance->serial, serial_tx_callback, serial_rx_callback,
                                 instance);
    kova_thread_start(instance->rx_thread);
    kova_record_create(RECORD_INTERCOM, instance);

    sync_for_the_first_time(instance);
    kova_event_loop_subscribe_semaphore(instance->event_loop, instance->sync_semaphore,
                                        KovaEventLoopEventIn, rx_stopped_callback, instance);
    return instance;
}

IntercomFrame* intercom_do_acquire_tx(Intercom* instance, KovaWait timeout) {
    kova_assert(instance);
    const bool taken = kova_semaphore_acquire(instance->tx_semaphore, timeout) == KovaStatusOk;
    kova_check(taken || timeout != KovaWaitForever);
    return taken ? &instance->tx_frame : nullptr;
}

void intercom_do_tx(Intercom* instance) {
    kova_assert(instance);
    instance->tx_started_at = kova_get_tick();
    instance->is_tx_in_flight = true;
    const std::span bytes = wire::bytes_of(instance->tx_frame);
    kova_hal_serial_dma_tx(instance->serial, bytes.data(), bytes.size());
    if(!instance->is_tx_watched.exchange(true)) {
        kova_event_loop_set_custom_event(instance->event_loop, kTxUnwatched);
    }
}

int32_t intercom_srv(void*) {
    kova_event_loop_run(intercom_alloc()->event_loop);
    kova_crash();
}
