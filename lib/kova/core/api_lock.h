/// A one-shot signal by which a worker tells a requester that its request is done.
///
///     const kova::Completion done;
///     queue.put({.api_lock = done.lock()}); // The worker calls kova_api_lock_signal(api_lock).
///     done.wait();
#pragma once

#include "lib/kova/core/event_flag.h"

/// The worker's end, which travels in the request.
using KovaApiLock = KovaEventFlag*;

inline constexpr uint32_t kApiLockDone = 1;

/// Releases the requester. The lock, and whatever the request points to, may be gone afterwards.
inline void kova_api_lock_signal(KovaApiLock lock) {
    kova_event_flag_set(lock, kApiLockDone);
}

namespace kova {

/// The requester's end, which owns the lock.
class Completion {
public:
    KovaApiLock lock() const { return flag_.get(); }

    void wait() const {
        kova_event_flag_wait(lock(), kApiLockDone, KovaFlagWaitAny, KovaWaitForever);
    }

private:
    Owned<KovaEventFlag> flag_{kova_event_flag_alloc()};
};

} // namespace kova
