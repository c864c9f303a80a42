/// The thread in which a laboratory command follows the radio and reports to its shell.
#pragma once

#include "lib/kova/core/event_flag.h"
#include "lib/kova/core/thread.h"

namespace lab {

/// The flags belong to this object and not to the thread, so they may be raised before the thread
/// has started and after it has ended.
class Worker {
public:
    /// The flag that `stop` raises. Those above it are the owner's to define.
    static constexpr uint32_t kStop = 1;

    void start(const char* name, KovaThreadCallback body, void* context);

    /// Waits until the thread has ended, if it was started. It may be in the middle of a
    /// notification, so a sub-command must not call this.
    void stop();

    /// For any thread. Never waits.
    void raise(uint32_t flags);

    /// For the worker: takes the flags that are raised, waiting for one if need be. Returns none
    /// after the time-out. Once `kStop` has come, it is in every result.
    uint32_t wait(KovaWait timeout = KovaWaitForever);

    /// For the worker: sleeps, and leaves the flags for later. Returns false if it should stop.
    bool pause(uint32_t ms);

private:
    kova::Owned<KovaEventFlag> flags_{kova_event_flag_alloc()};
    kova::Owned<KovaThread> thread_;
};

} // namespace lab
