/// The service that gives the host one shell session at a time, over the link.
#pragma once

#include <atomic>

#include "applications/services/intercom/intercom.h"
#include "lib/cli/shell/cli_shell.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/stream_buffer.h"
#include "lib/kova/core/thread.h"

inline constexpr char kCliIntercomTag[] = "CliIntercom";

enum CliIntercomInternalEventType : uint8_t {
    CliIntercomInternalEventTypeProtocolSpawn,
    CliIntercomInternalEventTypeProtocolDisconnect,
    CliIntercomInternalEventTypeIntercomDesync,
};

struct CliIntercomInternalEvent {
    CliIntercomInternalEventType type;
    /// The keystrokes stored before it happened. An end of session drops these and no later ones.
    uint32_t keystrokes_before;
};

struct CliIntercom {
    static constexpr uint32_t kMaxPendingEvents = 4;
    static constexpr size_t kRxStreamSize = 4096;

    CliRegistry* registry;
    KovaEventLoop* event_loop = kova_event_loop_alloc();
    IntercomChannel* intercom_ch = nullptr;
    kova::Queue<CliIntercomInternalEvent> msg_queue{kMaxPendingEvents};

    /// Keystrokes that no shell has taken yet.
    KovaStreamBuffer* intercom_rx_stream = kova_stream_buffer_alloc(kRxStreamSize, 1);
    IntercomRxPatience rx_patience{};

    // Counted since the start, and compared by their difference, so that they may wrap around.
    std::atomic<uint32_t> keystrokes_stored = 0; ///< By the link's receive thread.
    uint32_t keystrokes_taken = 0;               ///< By the service's thread.

    // The session. All three are null while there is none.
    kova::Owned<PipeSide> own_pipe;
    kova::Owned<CliShell> cli_shell;
    kova::Owned<KovaThread> tx_thread;

    KovaSemaphore* tx_data_available = kova_semaphore_alloc(1, 0);
    std::atomic<bool> tx_shutdown = false;
};

/// From any thread. It never waits: an event that finds the queue full is dropped.
void cli_intercom_post(CliIntercom* instance, CliIntercomInternalEventType type);

// These are for the service's thread.
void cli_intercom_do_protocol_spawn(CliIntercom* instance);
/// Ends the session, if there is one, and drops the keystrokes stored before `keystrokes_before`.
void cli_intercom_handle_disconnect(CliIntercom* instance, uint32_t keystrokes_before);
void cli_intercom_drain_rx_to_pipe(CliIntercom* instance);

void cli_main_motd(void* context);
