/// The part of a crash that depends on the processor.
#pragma once

#include <cstdint>

extern "C" {

/// The message of the crash in progress, and r0 to r11 and lr of the code that called the entry.
/// Both stay for a debugger to read. The Linux board has only lr's low half to show.
extern const char* volatile __kova_check_message;
extern volatile uint32_t __kova_check_registers[13];

/// The entry. It masks interrupts, fills the two variables above, moves to a stack of its own (the
/// caller's may be the trouble) and goes on to kova_crash_report. Call it through cpu::crash.
[[noreturn]] void __kova_crash_implementation();

/// The program defines this. It writes the report and ends in cpu::halt.
[[noreturn]] void kova_crash_report();
}

namespace cpu {

/// Enters the crash with `message`, a text's address or a small code, in r12. Always inlined, so
/// the registers are the caller's.
[[noreturn]] void crash(uintptr_t message);

/// C_DEBUGEN.
bool debugger_attached();

/// Stops for ever, with interrupts masked: for a debugger, on a breakpoint and with the saved
/// registers back in place.
[[noreturn]] void halt(bool for_debugger);

} // namespace cpu

#include "platform/soc/cpu/port/crash_entry_port.h"
