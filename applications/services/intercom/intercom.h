/// The link to the host processor: numbered channels over one framed UART.
///
/// A service opens the record `RECORD_INTERCOM`, opens its channel once, and from then on sends
/// with `intercom_tx` and receives through its callback. docs/link.md gives the wire formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "applications/services/intercom/intercom_frame.h"
#include "lib/kova/core/base.h"
#include "lib/kova/core/pubsub.h"

inline constexpr char RECORD_INTERCOM[] = "intercom";

struct Intercom;
struct IntercomChannel;

enum IntercomEventType : uint8_t {
    IntercomEventTypeError,
    IntercomEventTypeSyncStateChanged,
};

/// What the link publishes on its hub. An error is permanent, and is repeated every five seconds.
struct IntercomEvent {
    IntercomEventType type;
    union {
        const char* message; ///< For `IntercomEventTypeError`.
        bool is_in_sync;     ///< For `IntercomEventTypeSyncStateChanged`.
    };
};

/// Whether a message of the link's hub says that a synchronisation has just succeeded.
inline bool intercom_event_is_synchronised(const void* message) {
    const auto* event = static_cast<const IntercomEvent*>(message);
    return event->type == IntercomEventTypeSyncStateChanged && event->is_in_sync;
}

/// Receives the data of one frame, from 0 to `kIntercomFrameDataSize` bytes and not aligned.
///
/// It runs on the link's receive thread and must return within 900 ms, or the watchdog stops the
/// system. The data is valid only until it returns. It may send.
using IntercomRxCallback = void (*)(const void* data, size_t data_size, void* context);

/// Lets a receive callback wait for room in its service's queue, well inside the watchdog's window.
///
/// Waiting holds back the host, and with it every other channel. So after one wait in vain there is
/// no more waiting until the service has made room again.
class IntercomRxPatience {
public:
    /// Returns the result of `put(timeout)`, which says whether there was room.
    template <typename Put>
    bool offer(Put put) {
        has_run_out_ = !put(has_run_out_ ? 0 : kLimitMs);
        return !has_run_out_;
    }

    bool has_run_out() const { return has_run_out_; }

private:
    static constexpr uint32_t kLimitMs = 500;

    bool has_run_out_ = false;
};

/// Binds a callback to a channel and tells the host that the channel is open.
///
/// Blocks until the link has been synchronised once. The callback may run before this returns, and
/// so before the caller has stored the handle. A channel that only sends passes a null callback and
/// context. Opening a channel again rebinds it and tells the host again.
IntercomChannel* intercom_channel_open(Intercom* instance, IntercomChannelId channel_id,
                                       IntercomRxCallback callback, void* context);

/// Sends at least one byte, in as many frames as it takes, from any thread.
///
/// Waits up to `timeout` milliseconds in all for the host to open its end of the channel and for
/// the link to take each frame. Returns the number of bytes taken, which is `data_size` unless the
/// time ran out. The caller's buffer is free again on return.
[[nodiscard]] size_t intercom_tx(IntercomChannel* channel, const void* data, size_t data_size,
                                 uint32_t timeout);

/// Whether the host has opened its end of the channel, waiting up to `timeout` ticks for it. Once
/// open, a channel stays open.
bool intercom_channel_await_peer_ready(const IntercomChannel* channel, KovaWait timeout);

/// The hub of `IntercomEvent`. Subscribers run on a thread of the link, so they must neither send
/// on the link nor wait for it.
KovaPubSub* intercom_get_pubsub(Intercom* instance);

/// Whether the two sides are in step. It changes once the hub's subscribers have been told, and
/// whoever subscribes first and asks afterwards misses no change.
bool intercom_is_in_sync(Intercom* instance);

/// The body of the thread "IntercomSrv".
int32_t intercom_srv(void* context);
