/*
 * Reaches the core's masks and exception number with inlined instructions, so a function in RAM
 * can use them without a call into flash.
 */
#pragma once

#include "platform/soc/cpu/m4/lines.h"

// Without the stack check, which lives in flash.
#define CPU_RAM_CODE [[gnu::section(".ram_code"), gnu::noinline, gnu::no_instrument_function]]
#define CPU_RAM_ONLY_CODE \
    [[gnu::section(".ram_code.only"), gnu::noinline, gnu::no_instrument_function]]

namespace cpu {

[[gnu::always_inline]] inline uint32_t active_exception() {
    uint32_t ipsr;
    asm volatile("mrs %0, ipsr" : "=r"(ipsr));
    return ipsr < kFirstLineException
               ? ipsr
               : kFirstLineException + irq_of_line[ipsr - kFirstLineException];
}

[[gnu::always_inline]] inline bool interrupts_masked() {
    uint32_t primask;
    asm volatile("mrs %0, primask" : "=r"(primask));
    return primask != 0;
}

[[gnu::always_inline]] inline void mask_interrupts() {
    // The memory clobber keeps the compiler from moving memory accesses out of the masked stretch.
    asm volatile("cpsid i" : : : "memory");
}

[[gnu::always_inline]] inline void unmask_interrupts() {
    // The isb lets a pending interrupt in before the next instruction.
    asm volatile("cpsie i\n isb" : : : "memory");
}

[[gnu::always_inline]] inline uint8_t base_priority() {
    uint8_t basepri;
    asm volatile("mrs %0, basepri" : "=r"(basepri));
    return basepri;
}

[[gnu::always_inline]] inline void set_base_priority(uint8_t value) {
    asm volatile("msr basepri, %0\n isb" : : "r"(value) : "memory");
}

[[gnu::always_inline]] inline void data_memory_barrier() {
    asm volatile("dmb" : : : "memory");
}

} // namespace cpu
