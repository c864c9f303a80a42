#include "applications/services/intercom/intercom_channel.h"

#include <algorithm>
#include <cstring>

#include "applications/services/intercom/intercom_i.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/toolbox_k71/wire.h"

namespace {

constexpr char TAG[] = "IntercomChannel";

constexpr uint32_t kPeerReady = 1 << 0;

IntercomChannelId id_of(const IntercomChannel* channel) {
    return static_cast<IntercomChannelId>(channel - channel->intercom->handles.data());
}

KovaWait time_left(uint32_t start, KovaWait limit) {
    if(limit == KovaWaitForever) return limit;
    return limit - std::min(limit, kova_get_tick() - start);
}

// The slot goes to the most urgent waiter, so a busy bridge, which sends from the radio's thread,
// would starve every other channel. The turn passes straight to a waiter when it is released, which
// keeps any sender from having two frames in a row while another waits.
IntercomFrame* acquire_tx_in_turn(Intercom* instance, KovaWait timeout) {
    const uint32_t start = kova_get_tick();
    const kova::TimedLockGuard turn{instance->tx_turn, timeout};
    if(!turn.locked()) return nullptr;
    return intercom_do_acquire_tx(instance, time_left(start, timeout));
}

bool send_frame(Intercom* instance, IntercomChannelId channel_id, std::span<const uint8_t> data,
                KovaWait timeout) {
    // Computed before the slot is taken, so that the wire does not wait for it.
    const uint16_t check = intercom_frame_check_code(channel_id, data);
    IntercomFrame* frame = acquire_tx_in_turn(instance, timeout);
    if(!frame) return false;

    frame->channel_id = channel_id;
    frame->data_size = static_cast<uint16_t>(data.size());
    std::memcpy(frame->data, data.data(), data.size());
    frame->check = check;
    intercom_do_tx(instance);
    return true;
}

void intercom_channel_set_callback(IntercomChannel* channel, IntercomRxCallback callback,
                                   void* context) {
    kova_check(callback || !context);

    // The receive thread must never find the callback without its context.
    const kova::CriticalSection critical;
    channel->callback_context = context;
    channel->rx_callback = callback;
}

void intercom_channel_send_ready(const IntercomChannel* channel) {
    const IntercomChannelId channel_id = id_of(channel);
    const IntercomMetaFrame meta{IntercomMetaTypeChannelReady, {channel_id}};
    send_frame(channel->intercom, IntercomChannelIdMeta, wire::bytes_of(meta), KovaWaitForever);
    KOVA_LOG_D(TAG, "THIS side ready: %s", intercom_channel_id_name(channel_id));
}

void intercom_meta_channel_ready(Intercom* instance, const IntercomMetaFrame& meta) {
    const IntercomChannelId channel_id = meta.channel_ready.channel_id;
    if(channel_id >= IntercomChannelIdMeta) {
        KOVA_LOG_W(TAG, "Ignoring the announcement of channel %u", channel_id);
        return;
    }
    KOVA_LOG_D(TAG, "OTHER side ready: %s", intercom_channel_id_name(channel_id));
    kova_event_flag_set(instance->handles[channel_id].flags, kPeerReady);
}

void intercom_meta_channel_data(const void* data, size_t data_size, void* context) {
    const std::optional meta = wire::read<IntercomMetaFrame>(data, data_size);
    if(!meta) {
        KOVA_LOG_W(TAG, "Ignoring a meta message of %zu bytes", data_size);
    } else if(meta->type != IntercomMetaTypeChannelReady) {
        KOVA_LOG_W(TAG, "Ignoring a meta message of type %u", meta->type);
    } else {
        intercom_meta_channel_ready(static_cast<Intercom*>(context), *meta);
    }
}

} // namespace

void intercom_channel_init(IntercomChannel* channel, Intercom* instance) {
    channel->intercom = instance;
    channel->flags = kova_event_flag_alloc();
    if(id_of(channel) == IntercomChannelIdMeta) {
        intercom_channel_set_callback(channel, intercom_meta_channel_data, instance);
    }
}

void intercom_channel_call_callback(const IntercomChannel* channel, const IntercomFrame* frame) {
    if(!channel->rx_callback) kova_crash("rx_callback==NULL, other side sent data");
    channel->rx_callback(frame->data, frame->data_size, channel->callback_context);
}

IntercomChannel* intercom_channel_open(Intercom* instance, IntercomChannelId channel_id,
                                       IntercomRxCallback callback, void* context) {
    kova_check(instance && channel_id < IntercomChannelIdMeta);

    IntercomChannel* channel = &instance->handles[channel_id];
    intercom_channel_set_callback(channel, callback, context);
    intercom_channel_send_ready(channel);
    return channel;
}

bool intercom_channel_await_peer_ready(const IntercomChannel* channel, KovaWait timeout) {
    kova_check(id_of(channel) != IntercomChannelIdMeta);

    const uint32_t flags = kova_event_flag_wait(channel->flags, kPeerReady,
                                                KovaFlagWaitAll | KovaFlagNoClear, timeout);
    if(flags == (timeout == 0 ? KovaFlagErrorResource : KovaFlagErrorTimeout)) return false;
    kova_check(!(flags & KovaFlagError));
    return true;
}

size_t intercom_tx(IntercomChannel* channel, const void* data, size_t data_size, uint32_t timeout) {
    kova_check(channel && data && data_size > 0);

    const uint32_t start = kova_get_tick();
    const KovaWait limit = kova_ms_to_ticks(timeout);
    if(!intercom_channel_await_peer_ready(channel, limit)) return 0;

    std::span rest{static_cast<const uint8_t*>(data), data_size};
    while(!rest.empty()) {
        const std::span piece = rest.first(std::min(rest.size(), kIntercomFrameDataSize));
        if(!send_frame(channel->intercom, id_of(channel), piece, time_left(start, limit))) break;
        rest = rest.subspan(piece.size());
    }
    return data_size - rest.size();
}
