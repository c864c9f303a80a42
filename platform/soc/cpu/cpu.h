/// The Cortex-M4 core: masks, SysTick and the cycle counter.
#pragma once

#include <cstdint>

/// The core clock in hertz, as the clock driver last worked it out.
extern uint32_t SystemCoreClock;

namespace cpu {

/// IPSR: 0 in a thread, else the exception number. Chip interrupt n is exception n + 16.
uint32_t active_exception();

/// PRIMASK.
bool interrupts_masked();
void mask_interrupts();
void unmask_interrupts();

/// BASEPRI, as the register holds it: the priority shifted left by 2, or 0 for no mask. Setting it
/// includes the barriers.
uint8_t base_priority();
void set_base_priority(uint8_t value);

void data_memory_barrier();

/// Sleeps until an interrupt may have come.
void wait_for_interrupt();

inline constexpr uint32_t kMaxSystemTickReload = 0xFFFFFF;

/// Clears the counter, and has SysTick interrupt every `reload` + 1 core cycles.
void start_system_tick(uint32_t reload);

/// Turns on the trace block, which the cycle counter needs, and the debug-monitor exception.
void enable_trace_and_debug_monitor();

/// Sets the cycle counter to 0 and lets it run. Until then it reads 0.
void start_cycle_counter();
uint32_t cycle_count();

} // namespace cpu

// The port defines CPU_RAM_CODE, the attribute for a function that runs from RAM, and on the M4 it
// inlines the register accesses above, so that they are safe there. CPU_RAM_ONLY_CODE is for a
// function that runs while the flash has no clock: besides living in RAM, it must reach nothing
// that lives in flash, which tools/check-ram-code makes sure of in the M4's image.
#include "platform/soc/cpu/port/cpu_port.h"
