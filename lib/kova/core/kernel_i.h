/// What the core library's own modules share about the kernel.
#pragma once

#include "lib/kova/core/kernel.h"
#include "platform/rtos/scheduler.h"
#include "platform/soc/cpu/cpu.h"

namespace kova {

/// True in an interrupt handler. Masked interrupts do not count.
inline bool in_interrupt() {
    return cpu::active_exception() != 0;
}

inline rtos::Task* task_of(KovaThreadId id) {
    return static_cast<rtos::Task*>(id);
}

/// Why a resource could not be had within `timeout`.
constexpr KovaStatus unavailable(KovaWait timeout) {
    return timeout == 0 ? KovaStatusErrorResource : KovaStatusErrorTimeout;
}

/// The same, as a flag word.
constexpr uint32_t flags_unavailable(KovaWait timeout) {
    return static_cast<uint32_t>(unavailable(timeout));
}

/// The ticks that are left of an interval that began at `start`. Safe when the tick count wraps.
constexpr uint32_t ticks_left(uint32_t start, uint32_t interval, uint32_t now) {
    const uint32_t elapsed = now - start;
    return elapsed < interval ? interval - elapsed : 0;
}

/// Keeps other threads, but not interrupts, from running for its lifetime. It nests.
class [[nodiscard]] SchedulerLock {
public:
    SchedulerLock() { rtos::suspend_all(); }
    ~SchedulerLock() { rtos::resume_all(); }

    SchedulerLock(const SchedulerLock&) = delete;
    SchedulerLock& operator=(const SchedulerLock&) = delete;
};

} // namespace kova
