/*
 * Passes the message in r12; the bl leaves the crash's address in lr.
 */
#pragma once

namespace cpu {

[[gnu::always_inline]] inline void crash(uintptr_t message) {
    register uintptr_t r12 asm("r12") = message;
    asm volatile("bl __kova_crash_implementation" : : "r"(r12) : "memory");
    __builtin_unreachable();
}

} // namespace cpu
