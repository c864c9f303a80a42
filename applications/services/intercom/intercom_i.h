/// What the files of the link share.
#pragma once

#include <array>
#include <atomic>

#include "applications/services/intercom/intercom.h"
#include "applications/services/intercom/intercom_channel.h"
#include "applications/services/intercom/intercom_watchdog.h"
#include "lib/kova/core/event_loop_timer.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/thread.h"
#include "targets/k71/kova_hal/kova_hal_serial.h"

inline constexpr char kIntercomTag[] = "IntercomSrv";

struct Intercom {
    KovaThread* rx_thread;
    KovaSemaphore* sync_semaphore; ///< The receive thread's word that it has stopped or restarted.
    KovaEventLoop* event_loop;
    KovaSemaphore* tx_semaphore; ///< The transmit slot. Its holder owns `tx_frame` and the wire.
    KovaMutex* tx_turn;          ///< Held by the one sender that is waiting for the slot.
    KovaEventLoopTimer* tx_timer;
    KovaHalSerialHandle* serial;
    KovaPubSub* pubsub;
    bool is_initial_sync_done;
    /// The link's own thread takes the slot over from the frame in flight: to synchronise, or for
    /// good once the host has stopped taking bytes.
    std::atomic<bool> is_slot_claimed;
    std::atomic<bool> is_tx_in_flight;
    std::atomic<uint32_t> tx_started_at; ///< The tick at which the frame in flight started.
    std::atomic<bool> is_tx_watched;     ///< `tx_timer` runs, and will look at the frame in flight.
    std::atomic<bool> is_in_sync;
    std::array<IntercomChannel, IntercomChannelIdMax> handles;
    IntercomFrame tx_frame;
    IntercomFrame rx_frame;
    IntercomWatchdog* watchdog;
};

enum IntercomError : uint8_t {
    IntercomErrorSync,
    IntercomErrorFraming,
    IntercomErrorTransmit,
};

/// The thread flags of "IntercomRxSrv".
enum IntercomRxFlag : uint32_t {
    IntercomRxFlagFrame = 1 << 0,
    IntercomRxFlagStop = 1 << 1,
    IntercomRxFlagRestart = 1 << 2,
};

/// Builds the link, and returns once it has been synchronised for the first time.
Intercom* intercom_alloc();

/// Takes the transmit slot and returns the frame to fill, or null if the time ran out.
IntercomFrame* intercom_do_acquire_tx(Intercom* instance, KovaWait timeout = KovaWaitForever);

/// Sends the filled frame. The link gives the slot back when the frame has left.
void intercom_do_tx(Intercom* instance);

/// The body of the thread "IntercomRxSrv". Its context is the link.
int32_t intercom_rx_thread(void* context);

/// Safe in interrupts.
void intercom_rx_signal(Intercom* instance, IntercomRxFlag flag);

/// Makes the hub, on which the link keeps its own `is_in_sync` up to date.
void intercom_state_init(Intercom* instance);
void intercom_publish_sync_state_change(Intercom* instance, bool is_in_sync);

/// Puts the link into its error state, which the calling thread then reports for ever.
[[noreturn]] void intercom_error_handler(Intercom* instance, IntercomError error);
