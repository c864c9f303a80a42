// One session: a pipe with the shell at its far end, and a thread that sends what the shell prints.

#include <algorithm>
#include <array>
#include <span>

#include "applications/services/cli_intercom/cli_intercom_i.h"
#include "applications/services/cli_intercom/cli_intercom_protocol.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"

namespace {

constexpr const char* TAG = kCliIntercomTag;

constexpr size_t kPipeSize = 1024;
constexpr uint32_t kTxStackSize = 1024;
constexpr KovaWait kTxPollTimeout = 100;
constexpr KovaWait kDataTimeout = 2000;
/// As long as output may wait: a host that is slow for a moment must still learn of the end.
constexpr KovaWait kDisconnectTimeout = kDataTimeout;

using KeystrokeChunk = std::array<uint8_t, 2 * kCliIntercomMaxPayload>;

bool cli_intercom_send_protocol(CliIntercom* instance, std::span<const uint8_t> message,
                                KovaWait timeout) {
    return intercom_tx(instance->intercom_ch, message.data(), message.size(), timeout) ==
           message.size();
}

/// Sends until the pipe is empty or, unless `to_the_end`, the session is ending. Returns false if
/// the link failed.
bool send_output(CliIntercom* instance, bool to_the_end = false) {
    PipeSide* const pipe = instance->own_pipe.get();
    std::array<uint8_t, 1 + kCliIntercomMaxPayload> message;
    while(to_the_end || !instance->tx_shutdown) {
        const size_t length = std::min(pipe_bytes_available(pipe), kCliIntercomMaxPayload);
        if(length == 0) break;
        message[0] = cli_intercom_construct_status(CliIntercomMessageTypeData, length);
        // Only this thread reads, and that many were there.
        kova_check(pipe_receive(pipe, &message[1], length) == length);
        if(!cli_intercom_send_protocol(instance, {message.data(), 1 + length}, kDataTimeout)) {
            return false;
        }
    }
    return true;
}

int32_t cli_intercom_tx_worker(void* context) {
    auto* const instance = static_cast<CliIntercom*>(context);
    while(!instance->tx_shutdown) {
        // On a time-out the output is looked at all the same, as a poll.
        (void)kova_semaphore_acquire(instance->tx_data_available, kTxPollTimeout);
        if(send_output(instance)) continue;

        if(!instance->tx_shutdown) {
            KOVA_LOG_E(TAG, "TX failed, disconnecting");
            cli_intercom_post(instance, CliIntercomInternalEventTypeProtocolDisconnect);
        }
        return 0;
    }
    // A shell that has left by itself has had its last words, which a slow host has yet to take.
    if(pipe_state(instance->own_pipe.get()) == PipeStateBroken && !send_output(instance, true)) {
        KOVA_LOG_E(TAG, "TX failed");
        return 0;
    }
    const std::array goodbye = {cli_intercom_construct_status(CliIntercomMessageTypeDisconnect, 0)};
    cli_intercom_send_protocol(instance, goodbye, kDisconnectTimeout);
    return 0;
}

void wake_transmitter(CliIntercom* instance) {
    // Given already if the transmitter has yet to wake for an earlier call.
    (void)kova_semaphore_release(instance->tx_data_available);
}

template <void (*handler)(CliIntercom*)>
void on_pipe(PipeSide*, void* context) {
    handler(static_cast<CliIntercom*>(context));
}

/// What the host has typed so far was for the shell that has just left.
void end_on_shell_exit(CliIntercom* instance) {
    cli_intercom_handle_disconnect(instance, instance->keystrokes_stored);
}

void watch_own_pipe(CliIntercom* instance) {
    constexpr KovaEventLoopEvent kEdge = KovaEventLoopEventFlagEdge;
    PipeSide* const pipe = instance->own_pipe.get();
    pipe_attach_to_event_loop(pipe, instance->event_loop);
    pipe_set_callback_context(pipe, instance);
    pipe_set_data_arrived_callback(pipe, on_pipe<wake_transmitter>, kEdge);
    pipe_set_space_freed_callback(pipe, on_pipe<cli_intercom_drain_rx_to_pipe>, kEdge);
    pipe_set_broken_callback(pipe, on_pipe<end_on_shell_exit>, kEdge);
}

/// Drops the keystrokes stored before the mark. By reading, since the stream refuses a reset while
/// the link's thread waits for room in it.
void discard_keystrokes(CliIntercom* instance, uint32_t keystrokes_before) {
    KeystrokeChunk chunk;
    for(;;) {
        const auto left = static_cast<int32_t>(keystrokes_before - instance->keystrokes_taken);
        if(left <= 0) return;
        const size_t taken = kova_stream_buffer_receive(instance->intercom_rx_stream, chunk.data(),
                                                        std::min<size_t>(left, chunk.size()), 0);
        if(taken == 0) return;
        instance->keystrokes_taken += taken;
    }
}

} // namespace

void cli_intercom_drain_rx_to_pipe(CliIntercom* instance) {
    PipeSide* const pipe = instance->own_pipe.get();
    if(!pipe) return;

    KeystrokeChunk chunk;
    KovaStreamBuffer* const stream = instance->intercom_rx_stream;
    while(const size_t count = std::min({kova_stream_buffer_bytes_available(stream),
                                         pipe_spaces_available(pipe), chunk.size()})) {
        kova_check(kova_stream_buffer_receive(stream, chunk.data(), count, 0) == count);
        instance->keystrokes_taken += count;
        // Keystrokes for a broken pipe go nowhere: its session is ending.
        (void)pipe_send(pipe, chunk.data(), count);
    }
}

void cli_intercom_do_protocol_spawn(CliIntercom* instance) {
    if(instance->cli_shell) {
        KOVA_LOG_W(TAG, "Ignoring a Spawn during a session");
        return;
    }

    const auto [own_side, shell_side] = pipe_alloc(kPipeSize, 1);
    instance->own_pipe.reset(own_side);
    watch_own_pipe(instance);

    instance->tx_shutdown = false;
    instance->tx_thread.reset(
        kova_thread_alloc_ex("CliIntercomTx", kTxStackSize, cli_intercom_tx_worker, instance));
    kova_thread_start(instance->tx_thread.get());
    cli_intercom_drain_rx_to_pipe(instance);
    wake_transmitter(instance);

    CliShell* const shell =
        cli_shell_alloc(cli_main_motd, nullptr, shell_side, instance->registry, nullptr);
    instance->cli_shell.reset(shell);
    cli_shell_free_pipe_on_exit(shell);
    cli_shell_set_prompt(shell, "917");
    cli_shell_start(shell);
}

void cli_intercom_handle_disconnect(CliIntercom* instance, uint32_t keystrokes_before) {
    if(!instance->cli_shell) return discard_keystrokes(instance, keystrokes_before);

    instance->tx_shutdown = true;
    wake_transmitter(instance);
    kova_thread_join(instance->tx_thread.get());
    instance->tx_thread.reset();

    // This breaks the shell's side, which ends the shell and the command that it is running.
    pipe_detach_from_event_loop(instance->own_pipe.get());
    instance->own_pipe.reset();
    discard_keystrokes(instance, keystrokes_before);

    cli_shell_join(instance->cli_shell.get());
    instance->cli_shell.reset();
}
