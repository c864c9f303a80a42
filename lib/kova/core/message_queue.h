/// Bounded queues of fixed-size messages, for any number of writers and readers. An event loop can
/// watch one.
#pragma once

#include <optional>
#include <type_traits>

#include "lib/kova/core/base.h"
#include "lib/kova/core/owned.h"

struct KovaMessageQueue;

KovaMessageQueue* kova_message_queue_alloc(uint32_t msg_count, uint32_t msg_size);

/// No event loop may still be watching it.
void kova_message_queue_free(KovaMessageQueue* queue);

template <>
struct kova::Free<KovaMessageQueue> : kova::FreeWith<kova_message_queue_free> {};

/// These copy one message in or out, and fail with ErrorResource (time-out 0) or ErrorTimeout. In
/// an interrupt any time-out but zero is an ErrorParameter.
[[nodiscard]] KovaStatus kova_message_queue_put(KovaMessageQueue* queue, const void* msg,
                                                KovaWait timeout);
[[nodiscard]] KovaStatus kova_message_queue_get(KovaMessageQueue* queue, void* msg,
                                                KovaWait timeout);

uint32_t kova_message_queue_get_count(const KovaMessageQueue* queue);
uint32_t kova_message_queue_get_space(const KovaMessageQueue* queue);

/// Drops every message. Fails with ErrorISR in an interrupt.
[[nodiscard]] KovaStatus kova_message_queue_reset(KovaMessageQueue* queue);

namespace kova {

/// Owns a message queue whose messages are all of type `T`.
template <typename T>
class Queue {
    static_assert(std::is_trivially_copyable_v<T>, "Messages are copied byte by byte");

public:
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a message may be a pointer.
    explicit Queue(uint32_t capacity) : queue_(kova_message_queue_alloc(capacity, sizeof(T))) {}

    /// Returns false if there was no room within the time-out.
    [[nodiscard]] bool put(const T& message, KovaWait timeout = KovaWaitForever) {
        return kova_message_queue_put(handle(), &message, timeout) == KovaStatusOk;
    }

    /// Returns nothing if no message came within the time-out.
    std::optional<T> get(KovaWait timeout = KovaWaitForever) {
        std::optional<T> message{std::in_place};
        if(kova_message_queue_get(handle(), &*message, timeout) != KovaStatusOk) message.reset();
        return message;
    }

    /// For an event loop, and for the rest of the queue's functions.
    KovaMessageQueue* handle() const { return queue_.get(); }

private:
    Owned<KovaMessageQueue> queue_;
};

} // namespace kova
