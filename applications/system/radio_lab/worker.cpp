/*
 * Runs a thread that is steered by event flags alone, `kStop` among them.
 */
#include "applications/system/radio_lab/worker.h"

namespace lab {
namespace {

constexpr uint32_t kStackSize = 2048;
constexpr uint32_t kAllFlags = 0xFFFFFF;

} // namespace

void Worker::start(const char* name, KovaThreadCallback body, void* context) {
    thread_.reset(kova_thread_alloc_ex(name, kStackSize, body, context));
    kova_thread_start(thread_.get());
}

void Worker::stop() {
    if(!thread_) return;
    raise(kStop);
    kova_thread_join(thread_.get());
    thread_.reset();
}

void Worker::raise(uint32_t flags) {
    kova_event_flag_set(flags_.get(), flags);
}

uint32_t Worker::wait(KovaWait timeout) {
    const uint32_t flags = kova_event_flag_wait(flags_.get(), kAllFlags, KovaFlagWaitAny, timeout);
    if(flags & KovaFlagError) return 0;
    // Waiting has cleared the flag, so it is raised again for the next `wait` or `pause` to find.
    if(flags & kStop) raise(kStop);
    return flags;
}

bool Worker::pause(uint32_t ms) {
    // An error here is the time-out: the full time passed without `kStop`, so the worker may go
    // on.
    return kova_event_flag_wait(flags_.get(), kStop, KovaFlagNoClear, ms) & KovaFlagError;
}

} // namespace lab
