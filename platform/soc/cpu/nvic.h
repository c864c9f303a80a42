/// The interrupt controller. Priorities are the chip's: 0 to 63, lower is more urgent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cpu {

/// One of the chip's interrupts, by its number.
using Irq = uint8_t;
inline constexpr size_t kIrqCount = 75;

void enable_interrupt(Irq irq);
void disable_interrupt(Irq irq);
void set_pending(Irq irq);
void clear_pending(Irq irq);
void set_interrupt_priority(Irq irq, uint8_t priority);
uint8_t interrupt_priority(Irq irq);

enum class SystemException : uint8_t {
    SvCall = 11,
    PendSv = 14,
    SysTick = 15,
};

void set_exception_priority(SystemException exception, uint8_t priority);

/// Requests PendSV, the kernel's context switch.
void pend_context_switch();

using InterruptHandler = void (*)();
using InterruptVectors = std::array<InterruptHandler, kIrqCount>;

/// The program defines this table. An interrupt whose entry is null returns at once.
extern const InterruptVectors kInterruptVectors;

} // namespace cpu

// The program defines these as well. The first five never return, and run on the crash stack.
extern "C" {
void NMI_Handler();
void HardFault_Handler();
void MemManage_Handler();
void BusFault_Handler();
void UsageFault_Handler();
void DebugMon_Handler();
void SysTick_Handler();
}
