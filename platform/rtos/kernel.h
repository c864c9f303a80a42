/// What the kernel's own files share.
#pragma once

#include "platform/rtos/hooks.h"
#include "platform/rtos/scheduler.h"
#include "platform/rtos/task.h"
#include "platform/soc/cpu/cpu.h"

namespace rtos {

/// What a stack is filled with before its task starts.
inline constexpr StackWord kUnusedStackWord = 0xA5A5A5A5;

inline void require(bool condition) {
    if(!condition) assertion_failed();
}

/// The exception number of chip interrupt 0. Those below are the processor's own: the kernel's,
/// or faults.
inline constexpr uint32_t kFirstChipInterrupt = 16;

/// A chip interrupt that the kernel's mask lets through could break into the kernel's own lock, so
/// it may not call the kernel at all.
void require_kernel_band(uint32_t exception);

/// Guards all of the kernel's data. A context switch that is requested inside happens on leaving.
class KernelLock {
public:
    [[gnu::always_inline]] KernelLock() : outer_mask_(cpu::base_priority()) {
        if(const uint32_t exception = cpu::active_exception(); exception >= kFirstChipInterrupt) {
            require_kernel_band(exception);
        }
        cpu::set_base_priority(kKernelMask);
    }
    KernelLock(const KernelLock&) = delete;
    [[gnu::always_inline]] ~KernelLock() { cpu::set_base_priority(outer_mask_); }

    /// Blocks the current task, in `list` if there is one, until it is woken or `timeout` (not 0)
    /// has passed. The lock is open meanwhile.
    void block(WaitList* list, Ticks timeout) const;

    /// Blocks in `list` as often as it takes for `condition()` to hold, for `timeout` in all.
    template <typename Condition>
    bool wait_until(WaitList* list, Ticks timeout, Condition condition) const {
        while(!condition()) {
            if(timeout == 0) return false;
            timeout = block_and_count(list, timeout);
        }
        return true;
    }

private:
    /// Returns what is left of the time-out.
    Ticks block_and_count(WaitList* list, Ticks timeout) const;

    const uint8_t outer_mask_;
};

// The following need the lock.

/// Makes a new or blocked task ready, and requests a switch if it is the most urgent.
void make_ready(Task& task);

/// Takes a task out of the scheduler's lists and leaves it in `state`.
void withdraw(Task& task, TaskState state);

inline void wake_first(WaitList& list) {
    if(!list.empty()) make_ready(*list.front());
}

/// Changes the priority that a task runs and waits with.
void set_effective_priority(Task& task, Priority priority);

/// The task's cycles so far, including those of its present turn.
uint32_t run_time(const Task& task, uint32_t cycle_count);

// The following take it.

/// Makes the most urgent ready task the current one. For the port's context switch.
Task& select_next_task();

void create_timer_task();

/// Has the timer task call `function(object, value)`. False when its queue is full.
bool defer(void (*function)(void*, uint32_t), void* object, uint32_t value);

/// What each processor's port defines.
namespace port {

void create_context(Task& task, TaskFunction function, void* argument);
void destroy_context(Task& task);
Ticks first_tick();

/// Leaves `main` behind and runs `task`, with the kernel's mask lowered.
[[noreturn]] void start_first_task(Task& task);

} // namespace port
} // namespace rtos
