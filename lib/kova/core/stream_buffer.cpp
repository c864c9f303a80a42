#include "lib/kova/core/stream_buffer.h"

#include "lib/kova/core/event_loop_link_i.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/trailing_storage_i.h"
#include "platform/rtos/stream_buffer.h"

struct KovaStreamBuffer {
    KovaStreamBuffer(std::span<std::byte> storage, size_t trigger_level)
        : container(storage, trigger_level) {}

    rtos::StreamBuffer container;
    KovaEventLoopLink event_loop_link;
};

namespace {

KovaWait allowed_wait(KovaWait timeout) {
    return kova::in_interrupt() ? 0 : timeout;
}

} // namespace

KovaStreamBuffer* kova_stream_buffer_alloc(size_t size, size_t trigger_level) {
    kova_check(size > 0);

    // The kernel keeps one byte unused, to tell a full stream from an empty one.
    return kova::new_with_storage<KovaStreamBuffer>(size + 1, trigger_level);
}

void kova_stream_buffer_free(KovaStreamBuffer* stream) {
    kova_check(stream);
    kova::delete_with_storage(stream);
}

size_t kova_stream_buffer_send(KovaStreamBuffer* stream, const void* data, size_t length,
                               KovaWait timeout) {
    kova_check(stream);
    rtos::StreamBuffer& container = stream->container;

    // The reader may free the stream, so it must not run until we are done with the link.
    rtos::SwitchHold hold;
    const size_t sent =
        container.send({static_cast<const std::byte*>(data), length}, allowed_wait(timeout), &hold);
    if(sent > 0 && container.bytes_available() >= container.trigger_level()) {
        kova_event_loop_link_notify(&stream->event_loop_link, KovaEventLoopEventIn);
    }
    return sent;
}

size_t kova_stream_buffer_receive(KovaStreamBuffer* stream, void* data, size_t length,
                                  KovaWait timeout) {
    kova_check(stream);

    // A writer that this makes room for may free the stream: the same holds.
    rtos::SwitchHold hold;
    const size_t received = stream->container.receive({static_cast<std::byte*>(data), length},
                                                      allowed_wait(timeout), &hold);
    if(received > 0) kova_event_loop_link_notify(&stream->event_loop_link, KovaEventLoopEventOut);
    return received;
}

size_t kova_stream_buffer_bytes_available(const KovaStreamBuffer* stream) {
    kova_check(stream);
    return stream->container.bytes_available();
}

size_t kova_stream_buffer_spaces_available(const KovaStreamBuffer* stream) {
    kova_check(stream);
    return stream->container.spaces_available();
}

KovaStatus kova_stream_buffer_reset(KovaStreamBuffer* stream) {
    kova_check(stream);
    if(!stream->container.reset()) return KovaStatusError;
    kova_event_loop_link_notify(&stream->event_loop_link, KovaEventLoopEventOut);
    return KovaStatusOk;
}

void kova_event_loop_subscribe_stream_buffer(KovaEventLoop* loop, KovaStreamBuffer* stream,
                                             KovaEventLoopEvent event,
                                             KovaEventLoopEventCallback callback, void* context) {
    const KovaEventLoopContract& contract =
        kova::kContractOf<KovaStreamBuffer, kova_stream_buffer_bytes_available,
                          kova_stream_buffer_spaces_available>;
    kova::subscribe(loop, stream, contract, event, callback, context);
}
