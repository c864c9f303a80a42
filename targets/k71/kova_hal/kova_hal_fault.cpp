// Processor faults become crashes, with a diagnosis where the processor offers one.

#include <span>

#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "platform/soc/cpu/cpu.h"
#include "platform/soc/cpu/fault.h"
#include "platform/soc/cpu/nvic.h"

namespace {

namespace cfsr = cpu::cfsr;

/// An access below this address is taken for one through a null pointer.
constexpr uint32_t kNullRegionEnd = 0x100000;

struct Cause {
    uint32_t status_bit;
    const char* text;
};

constexpr Cause kBusFaultCauses[] = {
    {cfsr::LSPERR, " - lazy stacking for exception entry\r\n"},
    {cfsr::STKERR, " - stacking for exception entry\r\n"},
    {cfsr::UNSTKERR, " - unstacking for exception return\r\n"},
    {cfsr::IMPRECISERR, " - imprecise data access\r\n"},
    {cfsr::PRECISERR, " - precise data access\r\n"},
    {cfsr::IBUSERR, " - instruction\r\n"},
};

constexpr Cause kUsageFaultCauses[] = {
    {cfsr::DIVBYZERO, " - division by zero\r\n"},
    {cfsr::UNALIGNED, " - unaligned access\r\n"},
    {cfsr::NOCP, " - no coprocessor\r\n"},
    {cfsr::INVPC, " - invalid PC\r\n"},
    {cfsr::INVSTATE, " - invalid state\r\n"},
    {cfsr::UNDEFINSTR, " - undefined instruction\r\n"},
};

CPU_RAM_CODE void print_diagnosis(const char* title, std::span<const Cause> causes) {
    kova_log_enter_crash_mode();
    kova_log_puts(title);
    for(const Cause& cause : causes) {
        if(cpu::fault_status() & cause.status_bit) kova_log_puts(cause.text);
    }
}

} // namespace

CPU_RAM_CODE void NMI_Handler() {
    kova_crash("NMIHandler");
}

CPU_RAM_CODE void HardFault_Handler() {
    kova_crash("HardFault");
}

CPU_RAM_CODE void MemManage_Handler() {
    const uint32_t status = cpu::fault_status();
    if(status & cfsr::MMARVALID) {
        if(cpu::memory_fault_address() < kNullRegionEnd) kova_crash("NULL pointer dereference");
        kova_crash("MPU fault, possibly stack overflow");
    }
    if(status & cfsr::MSTKERR) kova_crash("MemManage fault, possibly stack overflow");
    kova_crash("MemManage");
}

CPU_RAM_CODE void BusFault_Handler() {
    print_diagnosis("\r\n\033[0;31mBus fault:\r\n", kBusFaultCauses);
    if(cpu::fault_status() & cfsr::BFARVALID) {
        const uint32_t address = cpu::bus_fault_address();
        kova_log_puts(" -- at 0x");
        kova_log_puthex32(address);
        kova_log_puts("\r\n");
        if(address == 0) kova_log_puts(" -- NULL pointer dereference");
    }
    kova_log_puts("\033[0m\r\n");
    kova_crash("BusFault");
}

CPU_RAM_CODE void UsageFault_Handler() {
    print_diagnosis("\r\n\033[0;31mUsage fault\r\n", kUsageFaultCauses);
    kova_log_puts("possible stack overflow\r\n");
    kova_log_puts("\033[0m");
    kova_crash("UsageFault");
}

CPU_RAM_CODE void DebugMon_Handler() {}
