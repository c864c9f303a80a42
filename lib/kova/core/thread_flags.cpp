#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/thread_i.h"

namespace {

constexpr size_t kFlagsNotification = 1;

bool ends_wait(uint32_t value, uint32_t flags, uint32_t options) {
    return (options & KovaFlagWaitAll) ? (value & flags) == flags : (value & flags) != 0;
}

} // namespace

uint32_t kova_thread_flags_set(KovaThreadId id, uint32_t flags) {
    if(!id || (flags & KovaFlagError)) return KovaFlagErrorParameter;
    return rtos::notify(*kova::task_of(id), kFlagsNotification, flags);
}

uint32_t kova_thread_flags_wait(uint32_t flags, uint32_t options, KovaWait timeout) {
    if(kova::in_interrupt()) return KovaFlagErrorISR;
    rtos::Task& task = kova::this_thread().container;
    if(flags & KovaFlagError) return KovaFlagErrorParameter;

    const uint32_t to_clear = (options & KovaFlagNoClear) ? 0 : flags;
    const uint32_t start = kova_get_tick();
    KovaWait remaining = timeout;
    uint32_t result = 0;

    // The kernel forgets that a notification is pending once any wait has seen it. Renew the mark,
    // so that flags which an earlier wait left behind are not overlooked.
    rtos::notify(task, kFlagsNotification, 0);

    while(const std::optional value =
              rtos::wait_notification(kFlagsNotification, to_clear, remaining)) {
        result = (result & flags) | *value;
        if(ends_wait(result, flags, options)) return result;
        if(timeout == 0) break;
        if(timeout != KovaWaitForever)
            remaining = kova::ticks_left(start, timeout, kova_get_tick());
    }
    return kova::flags_unavailable(timeout);
}
