/*
 * Takes an exception number to its handler: the first 16 through a fixed table, the rest through
 * the program's interrupt table, where exception 20 is interrupt 4.
 */
#include "platform/soc/cpu/handlers.h"

#include "platform/soc/cpu/nvic.h"
#include "sim/board.h"
#include "sim/core.h"

namespace cpu {
namespace {

constexpr std::array<InterruptHandler, sim::processor::kFirstIrqException> kSystemVectors = {
    nullptr,
    nullptr,
    NMI_Handler,
    HardFault_Handler,
    MemManage_Handler,
    BusFault_Handler,
    UsageFault_Handler,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    DebugMon_Handler,
    nullptr,
    PendSV_Handler,
    SysTick_Handler,
};

} // namespace

void run_handler(uint32_t exception) {
    if(exception < kSystemVectors.size()) return kSystemVectors[exception]();

    const auto irq = static_cast<Irq>(exception - kSystemVectors.size());
    if(const InterruptHandler handler = kInterruptVectors[irq]) handler();
    // A device that still asserts its interrupt gets the handler run again, as a level-triggered
    // line would.
    if(sim::interrupt_asserted(irq)) set_pending(irq);
}

} // namespace cpu
