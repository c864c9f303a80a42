/// What the kernel needs from the program.
#pragma once

#include <cstdint>

#include "platform/rtos/task.h"

/// Memory for the kernel's own two tasks; `depth` is in words.
void vApplicationGetIdleTaskMemory(rtos::Task** record, rtos::StackWord** stack, uint32_t* depth);
void vApplicationGetTimerTaskMemory(rtos::Task** record, rtos::StackWord** stack, uint32_t* depth);

/// Where a task function returns to.
[[noreturn]] void kova_thread_catch();

namespace rtos {

/// The kernel was misused.
[[noreturn]] void assertion_failed();

/// The current task ran past its stack. Called on another stack, with interrupts masked.
[[noreturn]] void stack_overflowed();

} // namespace rtos
