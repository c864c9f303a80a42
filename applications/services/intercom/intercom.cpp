// The thread "IntercomSrv", which transmits frames and keeps the two sides in step.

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
    kTxComplete = 1 << 1,
    kTxFrameFilled = 1 << 2,
};

void intercom_gpio_irq_callback(void* context) {
    kova_hal_gpio_remove_int_callback(&gpio_u5_irq);
    kova_event_loop_set_custom_event(static_cast<Intercom*>(context)->event_loop, kSyncRequested);
}

void serial_tx_callback(KovaHalSerialHandle*, KovaHalSerialTxEvent event, void* context) {
    if(event & KovaHalSerialTxEventComplete) {
        kova_event_loop_set_custom_event(static_cast<Intercom*>(context)->event_loop, kTxComplete);
    }
}

void serial_rx_callback(KovaHalSerialHandle*, KovaHalSerialRxEvent event, void* context) {
    if(event & KovaHalSerialRxEventData) {
        intercom_rx_signal(static_cast<Intercom*>(context), IntercomRxFlagFrame);
    }
}

void intercom_tx_timer_callback(void* context) {
    intercom_error_handler(static_cast<Intercom*>(context), IntercomErrorTransmit);
}

void release_tx_slot(Intercom* instance) {
    kova_check(kova_semaphore_release(instance->tx_semaphore) == KovaStatusOk);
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
    if(intercom_do_acquire_tx(instance, 0)) {
        intercom_try_sync(instance);
    } else {
        instance->is_sync_waiting = true;
    }
}

void finish_transmission(Intercom* instance) {
    kova_event_loop_timer_stop(instance->tx_timer);
    if(instance->is_sync_waiting) {
        instance->is_sync_waiting = false;
        intercom_try_sync(instance);
    } else {
        release_tx_slot(instance);
    }
}

void start_transmission(Intercom* instance) {
    const std::span bytes = wire::bytes_of(instance->tx_frame);
    kova_event_loop_timer_start(instance->tx_timer, kTxLimitMs);
    kova_hal_serial_dma_tx(instance->serial, bytes.data(), bytes.size());
}

void intercom_custom_event_callback(uint32_t events, void* context) {
    auto* instance = static_cast<Intercom*>(context);
    if(events & kSyncRequested) intercom_rx_signal(instance, IntercomRxFlagStop);
    if(events & kTxComplete) finish_transmission(instance);
    if(events & kTxFrameFilled) start_transmission(instance);
}

} // namespace

Intercom* intercom_alloc() {
    auto* instance = new Intercom{};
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
    kova_event_loop_set_custom_event(instance->event_loop, kTxFrameFilled);
}

int32_t intercom_srv(void*) {
    kova_event_loop_run(intercom_alloc()->event_loop);
    kova_crash();
}
