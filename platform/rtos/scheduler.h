#pragma once

#include <cstdint>

#include "platform/rtos/task.h"

namespace rtos {

/// The BASEPRI value that masks every interrupt that may call the kernel: priority 5 of 6 bits.
inline constexpr uint8_t kKernelMask = 0x14;

enum class SchedulerState : uint8_t {
    NotStarted,
    Running,
    Suspended,
};

/// Creates the idle and timer tasks, starts the tick and runs the most urgent task for ever.
void start_scheduler();

SchedulerState scheduler_state();

/// Holds off context switches, but neither interrupts nor the tick. Calls nest, and may come before
/// the scheduler starts. Waiting is not allowed meanwhile.
void suspend_all();

/// Returns whether a context switch had been held off, and now happened.
bool resume_all();

/// Given to a call that moves data or wakes senders. If the call succeeds, it holds off context
/// switches from inside its own lock, before it wakes anyone, until the hold ends. So a woken task
/// that frees the object runs only once the caller is done with it. Meanwhile the scheduler still
/// counts as running, and the caller may not wait.
class SwitchHold {
public:
    SwitchHold() = default;
    SwitchHold(const SwitchHold&) = delete;
    ~SwitchHold();

    /// For the kernel's objects, under their lock. Once at most.
    void take();

private:
    bool taken_ = false;
};

/// Masks the interrupts that may call the kernel. Calls nest. For tasks, which may not wait inside.
void enter_critical();
void exit_critical();

Ticks tick_count();

/// The moment from which a time-out counts.
struct TimeOut {
    uint32_t overflows; ///< How often the tick count had wrapped.
    Ticks start;
};

} // namespace rtos

/// Starts a time-out now.
void vTaskSetTimeOutState(rtos::TimeOut* time_out);

/// Takes the time that has passed off `remaining`, and returns whether none is left.
/// rtos::kWaitForever never runs out.
bool xTaskCheckForTimeOut(rtos::TimeOut* time_out, rtos::Ticks* remaining);

/// For the SysTick handler, once the scheduler has started.
void xPortSysTickHandler();
