/*
 * Saves the registers of a crashing program before compiled code can change them, then writes the
 * report on a separate stack. `halt` ends it at a breakpoint or in the world.
 */
#include "platform/soc/cpu/crash_entry.h"

#include "sim/world.h"

const char* volatile __kova_check_message;
volatile uint32_t __kova_check_registers[13];

// Naked, as a prologue would alter registers and the stack before they are dealt with.
[[gnu::naked, gnu::no_instrument_function]] void __kova_crash_implementation() {
    // The message is stored first, because r12 then becomes the base address for saving the rest.
    asm volatile(R"(
        cpsid i
        ldr sp, =__kova_check_message   @ The one register that is free to use.
        str r12, [sp]
        ldr r12, =__kova_check_registers
        stm r12, {r0-r11, lr}
        ldr sp, =__crash_stack_top
        b kova_crash_report
    )");
}

namespace cpu {
namespace {

[[noreturn, gnu::naked, gnu::no_instrument_function]] void wait_for_debugger() {
    asm volatile(R"(
        ldr r12, =__kova_check_registers
        ldm r12, {r0-r11}
    1:  bkpt 0
        wfi
        b 1b
    )");
}

} // namespace

bool debugger_attached() {
    constexpr uintptr_t kDhcsr = 0xE000EDF0;
    return (*reinterpret_cast<volatile uint32_t*>(kDhcsr) & 1) != 0;
}

void halt(bool for_debugger) {
    if(for_debugger) wait_for_debugger();
    // The board's form of sleeping for ever: the world goes on, the processor does not.
    sim::enter_world([](void*) { sim::halt(); }, nullptr);
    __builtin_unreachable();
}

} // namespace cpu
