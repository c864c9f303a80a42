#include "lib/kova/core/semaphore.h"

#include "lib/kova/core/event_loop_link_i.h"
#include "lib/kova/core/kernel_i.h"
#include "platform/rtos/semaphore.h"

struct KovaSemaphore {
    KovaSemaphore(uint32_t max_count, uint32_t initial_count)
        : container(max_count, initial_count) {}

    rtos::Semaphore container;
    KovaEventLoopLink event_loop_link;
};

KovaSemaphore* kova_semaphore_alloc(uint32_t max_count, uint32_t initial_count) {
    kova_check(!kova::in_interrupt());
    kova_check(max_count > 0 && initial_count <= max_count);
    return new KovaSemaphore(max_count, initial_count);
}

void kova_semaphore_free(KovaSemaphore* semaphore) {
    kova_check(semaphore && !kova::in_interrupt());
    delete semaphore;
}

KovaStatus kova_semaphore_acquire(KovaSemaphore* semaphore, KovaWait timeout) {
    kova_check(semaphore);
    if(timeout != 0 && kova::in_interrupt()) return KovaStatusErrorParameter;
    if(!semaphore->container.take(timeout)) return kova::unavailable(timeout);
    kova_event_loop_link_notify(&semaphore->event_loop_link, KovaEventLoopEventOut);
    return KovaStatusOk;
}

KovaStatus kova_semaphore_release(KovaSemaphore* semaphore) {
    kova_check(semaphore);

    // The waiter may free the semaphore, so it must not run until we are done with the link.
    const kova::CriticalSection critical;
    if(!semaphore->container.give()) return KovaStatusErrorResource;
    kova_event_loop_link_notify(&semaphore->event_loop_link, KovaEventLoopEventIn);
    return KovaStatusOk;
}

uint32_t kova_semaphore_get_count(const KovaSemaphore* semaphore) {
    kova_check(semaphore);
    return semaphore->container.count();
}

uint32_t kova_semaphore_get_space(const KovaSemaphore* semaphore) {
    kova_check(semaphore);
    return semaphore->container.spaces();
}

void kova_event_loop_subscribe_semaphore(KovaEventLoop* loop, KovaSemaphore* semaphore,
                                         KovaEventLoopEvent event,
                                         KovaEventLoopEventCallback callback, void* context) {
    const KovaEventLoopContract& contract =
        kova::kContractOf<KovaSemaphore, kova_semaphore_get_count, kova_semaphore_get_space>;
    kova::subscribe(loop, semaphore, contract, event, callback, context);
}
