#include "platform/soc/cpu/crash_entry.h"

#include "platform/soc/cpu/cpu.h"
#include "sim/world.h"

const char* volatile __kova_check_message;
volatile uint32_t __kova_check_registers[13];

void __kova_crash_implementation() {
    cpu::mask_interrupts();
    // The program is linked at a fixed, low address, so addr2line can resolve this.
    __kova_check_registers[12] =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
    kova_crash_report();
}

namespace cpu {

bool debugger_attached() {
    return false;
}

void halt(bool) {
    sim::enter_world([](void*) { sim::halt(); }, nullptr);
    __builtin_unreachable();
}

} // namespace cpu
