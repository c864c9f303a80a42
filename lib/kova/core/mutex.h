/// Mutexes with priority inheritance. They are for threads only.
#pragma once

#include "lib/kova/core/base.h"
#include "lib/kova/core/owned.h"

struct KovaMutex;

enum KovaMutexType : uint8_t {
    KovaMutexTypeNormal,
    KovaMutexTypeRecursive,
};

KovaMutex* kova_mutex_alloc(KovaMutexType type);
void kova_mutex_free(KovaMutex* mutex);

template <>
struct kova::Free<KovaMutex> : kova::FreeWith<kova_mutex_free> {};

/// Fails with ErrorResource (time-out 0), ErrorTimeout, or ErrorISR in an interrupt.
[[nodiscard]] KovaStatus kova_mutex_acquire(KovaMutex* mutex, KovaWait timeout);

/// The mutex passes straight to the most urgent waiter, even if the caller is more urgent still.
/// Only the holder may release a normal mutex. Fails with ErrorResource if the mutex is free, or
/// recursive and another thread's, and with ErrorISR in an interrupt.
[[nodiscard]] KovaStatus kova_mutex_release(KovaMutex* mutex);

/// The holder, or null. Safe in interrupts.
KovaThreadId kova_mutex_get_owner(const KovaMutex* mutex);

namespace kova {

/// Holds a mutex for its lifetime. Failing to get it in time stops the system.
class [[nodiscard]] LockGuard {
public:
    explicit LockGuard(KovaMutex* mutex, KovaWait timeout = KovaWaitForever);
    explicit LockGuard(const Owned<KovaMutex>& mutex) : LockGuard(mutex.get()) {}
    ~LockGuard();

    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    KovaMutex* mutex_;
};

/// Holds a mutex for its lifetime if it came within the time-out, which `locked()` tells:
///
///     if(const kova::TimedLockGuard lock{mutex, 100}; lock.locked()) ...
class [[nodiscard]] TimedLockGuard {
public:
    TimedLockGuard(KovaMutex* mutex, KovaWait timeout);
    ~TimedLockGuard();

    TimedLockGuard(const TimedLockGuard&) = delete;
    TimedLockGuard& operator=(const TimedLockGuard&) = delete;

    bool locked() const { return mutex_ != nullptr; }

private:
    KovaMutex* mutex_; ///< Null if it was not taken.
};

/// Lets go of a mutex that the caller holds, for its lifetime, and then waits to take it back.
class [[nodiscard]] Unlocked {
public:
    explicit Unlocked(KovaMutex* mutex);
    ~Unlocked();

    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    KovaMutex* mutex_;
};

} // namespace kova
