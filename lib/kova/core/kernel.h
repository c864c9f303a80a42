/// The kernel as the firmware sees it: start-up, time, the scheduler lock and critical sections.
#pragma once

#include "lib/kova/core/base.h"

/// Prepares the core library. Call it once, before the first thread is made.
void kova_init();

/// Starts the scheduler. It returns only if the kernel fails to start.
void kova_run();

/// The first thread ends here, and from then on clears away finished threads.
[[noreturn]] void kova_background();

/// True in an interrupt handler, and with interrupts masked once the scheduler has started.
bool kova_kernel_is_irq_or_masked();

/// True while the scheduler has started and is not locked.
bool kova_kernel_is_running();

/// Keeps other threads, but not interrupts, from running. Returns 0 if it locked the scheduler, 1
/// if that was already locked, and -1 before the scheduler starts. Not for interrupts.
int32_t kova_kernel_lock();

/// Takes a result of `kova_kernel_lock`: 0 unlocks, and 1 locks one level deeper. Returns that
/// value, or -1 if it is neither or the scheduler does not run after unlocking.
int32_t kova_kernel_restore_lock(int32_t lock);

/// Ticks in a second.
uint32_t kova_kernel_get_tick_frequency();

/// Ticks since the scheduler started. It wraps, so compare differences. Safe in interrupts.
uint32_t kova_get_tick();

constexpr uint32_t kova_ms_to_ticks(uint32_t milliseconds) {
    return milliseconds;
}

/// Sleeps until the tick count has advanced by `ticks`; zero only yields. Not for interrupts.
void kova_delay_tick(uint32_t ticks);

/// Lets at least that many whole milliseconds pass: asleep where it can be, else spinning.
void kova_delay_ms(uint32_t milliseconds);

/// Spins on the cycle counter.
void kova_delay_us(uint32_t microseconds);

/// What `__kova_critical_exit` needs to undo one entry.
struct __KovaCriticalInfo {
    uint32_t isrm;
    bool from_isr;
    bool kernel_running;
};

/// Prefer `kova::CriticalSection` to calling this pair.
__KovaCriticalInfo __kova_critical_enter();
void __kova_critical_exit(__KovaCriticalInfo info);

namespace kova {

/// For its lifetime, keeps out other threads and every interrupt that may call the kernel. It
/// nests, and works in threads, in interrupts and before the scheduler starts. Never wait in one.
class [[nodiscard]] CriticalSection {
public:
    [[gnu::always_inline]] CriticalSection() : info_(__kova_critical_enter()) {}
    [[gnu::always_inline]] ~CriticalSection() { __kova_critical_exit(info_); }

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

private:
    __KovaCriticalInfo info_;
};

} // namespace kova
