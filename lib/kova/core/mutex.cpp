#include "lib/kova/core/mutex.h"

#include "lib/kova/core/event_loop_link_i.h"
#include "lib/kova/core/kernel_i.h"
#include "platform/rtos/mutex.h"

struct KovaMutex {
    explicit KovaMutex(rtos::Mutex::Kind kind) : container(kind) {}

    rtos::Mutex container;
    KovaEventLoopLink event_loop_link;
};

KovaMutex* kova_mutex_alloc(KovaMutexType type) {
    kova_check(!kova::in_interrupt());
    switch(type) {
    case KovaMutexTypeNormal:
        return new KovaMutex(rtos::Mutex::Kind::Normal);
    case KovaMutexTypeRecursive:
        return new KovaMutex(rtos::Mutex::Kind::Recursive);
    }
    kova_crash();
}

void kova_mutex_free(KovaMutex* mutex) {
    kova_check(mutex && !kova::in_interrupt());
    delete mutex;
}

KovaStatus kova_mutex_acquire(KovaMutex* mutex, KovaWait timeout) {
    kova_check(mutex);
    if(kova::in_interrupt()) return KovaStatusErrorISR;
    if(!mutex->container.take(timeout)) return kova::unavailable(timeout);
    kova_event_loop_link_notify(&mutex->event_loop_link, KovaEventLoopEventOut);
    return KovaStatusOk;
}

KovaStatus kova_mutex_release(KovaMutex* mutex) {
    kova_check(mutex);
    if(kova::in_interrupt()) return KovaStatusErrorISR;

    // The next holder may free the mutex, so it must not run until we are done with the link.
    const kova::CriticalSection critical;
    if(!mutex->container.give()) return KovaStatusErrorResource;
    kova_event_loop_link_notify(&mutex->event_loop_link, KovaEventLoopEventIn);
    return KovaStatusOk;
}

KovaThreadId kova_mutex_get_owner(const KovaMutex* mutex) {
    kova_check(mutex);
    return mutex->container.holder();
}

kova::LockGuard::LockGuard(KovaMutex* mutex, KovaWait timeout) : mutex_(mutex) {
    kova_check(kova_mutex_acquire(mutex_, timeout) == KovaStatusOk);
}

kova::LockGuard::~LockGuard() {
    kova_check(kova_mutex_release(mutex_) == KovaStatusOk);
}

kova::TimedLockGuard::TimedLockGuard(KovaMutex* mutex, KovaWait timeout)
    : mutex_(kova_mutex_acquire(mutex, timeout) == KovaStatusOk ? mutex : nullptr) {}

kova::TimedLockGuard::~TimedLockGuard() {
    if(mutex_) kova_check(kova_mutex_release(mutex_) == KovaStatusOk);
}

kova::Unlocked::Unlocked(KovaMutex* mutex) : mutex_(mutex) {
    kova_check(kova_mutex_release(mutex_) == KovaStatusOk);
}

kova::Unlocked::~Unlocked() {
    kova_check(kova_mutex_acquire(mutex_, KovaWaitForever) == KovaStatusOk);
}
