// The thread "IntercomRxSrv", which checks each frame and hands it to its channel.

#include "applications/services/intercom/intercom_i.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"

namespace {

// A frame takes 0.91 ms on the wire, so none is on its way if none has arrived for this long.
constexpr KovaWait kWireIdleMs = 3;

void start_reception(Intercom* instance) {
    kova_hal_serial_dma_rx_start(instance->serial, reinterpret_cast<uint8_t*>(&instance->rx_frame),
                                 sizeof(instance->rx_frame));
}

void dispatch(Intercom* instance, const IntercomFrame* frame) {
    if(frame->channel_id >= IntercomChannelIdMax) {
        KOVA_LOG_W(kIntercomTag, "Ignoring a frame on unknown channel %u", frame->channel_id);
        return;
    }
    intercom_channel_call_callback(&instance->handles[frame->channel_id], frame);
}

// Until reception starts again at the end, flow control holds the host's next frame back.
void handle_frame(Intercom* instance) {
    intercom_watchdog_arm(instance->watchdog);
    if(!intercom_frame_is_valid(&instance->rx_frame)) {
        intercom_error_handler(instance, IntercomErrorFraming);
    }
    dispatch(instance, &instance->rx_frame);

    if(kova_hal_serial_rx_available(instance->serial)) {
        intercom_watchdog_arm(instance->watchdog);
    } else {
        intercom_watchdog_disarm(instance->watchdog);
    }
    start_reception(instance);
}

bool take_frame_flag(KovaWait timeout) {
    return !(kova_thread_flags_wait(IntercomRxFlagFrame, KovaFlagWaitAny, timeout) & KovaFlagError);
}

// Frames that the host has already sent are served first, or the handshake would drown in them.
void stop_reception(Intercom* instance) {
    while(take_frame_flag(kWireIdleMs)) {
        handle_frame(instance);
    }
    kova_hal_serial_dma_rx_stop(instance->serial);

    // An unfinished frame is given up. It must neither restart reception during the handshake, if
    // it ended at the last moment, nor leave the watchdog waiting for its rest.
    take_frame_flag(0);
    intercom_watchdog_disarm(instance->watchdog);
}

void confirm(Intercom* instance) {
    kova_check(kova_semaphore_release(instance->sync_semaphore) == KovaStatusOk);
}

} // namespace

void intercom_rx_signal(Intercom* instance, IntercomRxFlag flag) {
    kova_thread_flags_set(kova_thread_get_id(instance->rx_thread), flag);
}

int32_t intercom_rx_thread(void* context) {
    auto* instance = static_cast<Intercom*>(context);
    while(true) {
        const uint32_t flags =
            kova_thread_flags_wait(IntercomRxFlagFrame | IntercomRxFlagStop | IntercomRxFlagRestart,
                                   KovaFlagWaitAny, KovaWaitForever);
        kova_check(!(flags & KovaFlagError));

        if(flags & IntercomRxFlagFrame) handle_frame(instance);
        if(flags & IntercomRxFlagStop) {
            stop_reception(instance);
            confirm(instance);
        }
        if(flags & IntercomRxFlagRestart) {
            start_reception(instance);
            confirm(instance);
        }
    }
}
