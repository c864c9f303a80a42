// The interrupt controller and the fault registers of the real core.

#include "sim/core.h"

#include "platform/soc/cpu/cpu.h"
#include "platform/soc/cpu/fault.h"
#include "platform/soc/cpu/handlers.h"
#include "platform/soc/cpu/nvic.h"
#include "sim/board.h"
#include "sim/world.h"

namespace cpu {

// The way back from a line to its interrupt, which `active_exception` needs to report the chip's
// numbering.
uint8_t irq_of_line[kLineCount];

namespace {

constexpr uintptr_t kSetEnable = 0xE000E100;
constexpr uintptr_t kClearEnable = 0xE000E180;
constexpr uintptr_t kSetPending = 0xE000E200;
constexpr uintptr_t kClearPending = 0xE000E280;
constexpr uintptr_t kLinePriorities = 0xE000E400;
constexpr uintptr_t kIcsr = 0xE000ED04;
constexpr uintptr_t kExceptionPriorities = 0xE000ED14; // Where that of exception 0 would be.
constexpr uintptr_t kShcsr = 0xE000ED24;
constexpr uintptr_t kCfsr = 0xE000ED28;
constexpr uintptr_t kMmfar = 0xE000ED34;
constexpr uintptr_t kBfar = 0xE000ED38;

constexpr uint32_t kPendSysTick = 1U << 26;
constexpr uint32_t kPendPendSv = 1U << 28;
constexpr uint32_t kFirstFaultEnable = 1U << 16;
constexpr unsigned kPriorityShift = 2;

/// The board's own timer has this line. The others are given out from the top; 0 stays unused.
constexpr uint8_t kBoardTimerLine = 8;

std::array<uint8_t, kIrqCount> line_of_irq{}; // 0 until it has one.
uint8_t next_line = kLineCount - 1;

template <typename Word = uint32_t>
volatile Word& reg(uintptr_t address) {
    return *reinterpret_cast<volatile Word*>(address);
}

void synchronise() {
    // The dsb waits for the register write to complete, and the isb lets an interrupt it released
    // be taken before the next instruction.
    asm volatile("dsb\n isb" : : : "memory");
}

// Gives an interrupt its line on first use, and the line is never given back. Later calls return
// early without entering the world.
uint8_t line(Irq irq) {
    if(line_of_irq.at(irq) != 0) return line_of_irq[irq];
    return sim::call([irq] {
        if(line_of_irq[irq] != 0) return line_of_irq[irq]; // An interrupt came first.
        if(next_line == kBoardTimerLine) --next_line;
        if(next_line == 0) sim::board::fail("the emulated core has no more interrupt lines");
        // Filled in before `line_of_irq`, so a line that can be looked up already leads back to
        // its interrupt.
        irq_of_line[next_line] = irq;
        return line_of_irq[irq] = next_line--;
    });
}

void write_line_bit(uintptr_t address, Irq irq) {
    // These registers act on the ones written and ignore zeros, so other lines are untouched and
    // no read is needed.
    reg(address) = 1U << line(irq);
    synchronise();
}

} // namespace

void enable_interrupt(Irq irq) {
    write_line_bit(kSetEnable, irq);
}

void disable_interrupt(Irq irq) {
    write_line_bit(kClearEnable, irq);
}

void set_pending(Irq irq) {
    write_line_bit(kSetPending, irq);
}

void clear_pending(Irq irq) {
    write_line_bit(kClearPending, irq);
    // Clearing must not lose a request that the device still makes, so that one is pended again.
    if(sim::interrupt_asserted(irq)) set_pending(irq);
}

void set_interrupt_priority(Irq irq, uint8_t priority) {
    // The core keeps a priority in the upper six bits of its byte: 5 is stored as 20, and 63 as
    // 252.
    reg<uint8_t>(kLinePriorities + line(irq)) = static_cast<uint8_t>(priority << kPriorityShift);
}

uint8_t interrupt_priority(Irq irq) {
    return reg<uint8_t>(kLinePriorities + line(irq)) >> kPriorityShift;
}

void set_exception_priority(SystemException exception, uint8_t priority) {
    // Indexed by exception number, one byte each: PendSV, 14, is at 0xE000ED22.
    reg<uint8_t>(kExceptionPriorities + static_cast<uintptr_t>(exception)) =
        static_cast<uint8_t>(priority << kPriorityShift);
}

void pend_context_switch() {
    reg(kIcsr) = kPendPendSv;
    synchronise();
}

void enable_fault(Fault fault) {
    // Unlike the set and clear registers, this one holds other state, so it is read and written
    // back. Usage, 2, becomes bit 18.
    reg(kShcsr) = reg(kShcsr) | kFirstFaultEnable << static_cast<unsigned>(fault);
}

uint32_t fault_status() {
    return reg(kCfsr);
}

uint32_t memory_fault_address() {
    return reg(kMmfar);
}

uint32_t bus_fault_address() {
    return reg(kBfar);
}

} // namespace cpu

void sim::processor::pend(uint8_t exception) {
    // SysTick is a system exception with no line, so it is pended through ICSR.
    if(exception == kSysTickException) {
        cpu::reg(cpu::kIcsr) = cpu::kPendSysTick;
    } else {
        cpu::set_pending(exception - kFirstIrqException);
    }
}

void sim::processor::dispatch() {
    // Runs inside the exception being served, whose line has been turned back into the chip's
    // number.
    cpu::run_handler(cpu::active_exception());
}
