#include "lib/kova/core/message_queue.h"

#include "lib/kova/core/event_loop_link_i.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/trailing_storage_i.h"
#include "platform/rtos/queue.h"

struct KovaMessageQueue {
    KovaMessageQueue(std::span<std::byte> storage, size_t msg_size)
        : container(storage, msg_size) {}

    rtos::Queue container;
    KovaEventLoopLink event_loop_link;
};

namespace {

bool can_transfer(const void* msg, KovaWait timeout) {
    return msg && (timeout == 0 || !kova_kernel_is_irq_or_masked());
}

} // namespace

KovaMessageQueue* kova_message_queue_alloc(uint32_t msg_count, uint32_t msg_size) {
    kova_check(!kova_kernel_is_irq_or_masked());
    kova_check(msg_count > 0 && msg_size > 0 && msg_count <= UINT32_MAX / msg_size);
    return kova::new_with_storage<KovaMessageQueue>(msg_count * msg_size, msg_size);
}

void kova_message_queue_free(KovaMessageQueue* queue) {
    kova_check(queue && !kova_kernel_is_irq_or_masked());
    kova::delete_with_storage(queue);
}

KovaStatus kova_message_queue_put(KovaMessageQueue* queue, const void* msg, KovaWait timeout) {
    kova_check(queue);
    if(!can_transfer(msg, timeout)) return KovaStatusErrorParameter;

    // The receiver may free the queue, so it must not run until we are done with the link.
    rtos::SwitchHold hold;
    if(!queue->container.send(msg, timeout, &hold)) return kova::unavailable(timeout);
    kova_event_loop_link_notify(&queue->event_loop_link, KovaEventLoopEventIn);
    return KovaStatusOk;
}

KovaStatus kova_message_queue_get(KovaMessageQueue* queue, void* msg, KovaWait timeout) {
    kova_check(queue);
    if(!can_transfer(msg, timeout)) return KovaStatusErrorParameter;

    // A sender that this makes room for may free the queue: the same holds.
    rtos::SwitchHold hold;
    if(!queue->container.receive(msg, timeout, &hold)) return kova::unavailable(timeout);
    kova_event_loop_link_notify(&queue->event_loop_link, KovaEventLoopEventOut);
    return KovaStatusOk;
}

uint32_t kova_message_queue_get_count(const KovaMessageQueue* queue) {
    kova_check(queue);
    return static_cast<uint32_t>(queue->container.count());
}

uint32_t kova_message_queue_get_space(const KovaMessageQueue* queue) {
    kova_check(queue);
    return static_cast<uint32_t>(queue->container.spaces());
}

KovaStatus kova_message_queue_reset(KovaMessageQueue* queue) {
    kova_check(queue);
    if(kova_kernel_is_irq_or_masked()) return KovaStatusErrorISR;

    // So may a sender that this makes room for.
    rtos::SwitchHold hold;
    queue->container.reset(&hold);
    kova_event_loop_link_notify(&queue->event_loop_link, KovaEventLoopEventOut);
    return KovaStatusOk;
}

void kova_event_loop_subscribe_message_queue(KovaEventLoop* loop, KovaMessageQueue* queue,
                                             KovaEventLoopEvent event,
                                             KovaEventLoopEventCallback callback, void* context) {
    const KovaEventLoopContract& contract =
        kova::kContractOf<KovaMessageQueue, kova_message_queue_get_count,
                          kova_message_queue_get_space>;
    kova::subscribe(loop, queue, contract, event, callback, context);
}
