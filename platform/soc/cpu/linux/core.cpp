// The Cortex-M's masks and interrupt controller, played in software. A handler runs on the stack of
// whatever it interrupts, whenever that enters the world or lowers a mask.

#include "sim/core.h"

#include <algorithm>
#include <utility>

#include "platform/soc/cpu/cpu.h"
#include "platform/soc/cpu/fault.h"
#include "platform/soc/cpu/handlers.h"
#include "platform/soc/cpu/linux/exception_return.h"
#include "platform/soc/cpu/memory_map.h"
#include "platform/soc/cpu/nvic.h"
#include "sim/board.h"
#include "sim/world.h"

alignas(std::max_align_t) std::byte __heap_start[cpu::kHeapSize];

namespace cpu {
namespace {

constexpr uint32_t kFirstIrq = sim::processor::kFirstIrqException;
constexpr unsigned kThreadPriority = 64; // Below every exception.

struct Exception {
    uint8_t priority;
    bool enabled;
    bool pending;
};

std::array<Exception, kFirstIrq + kIrqCount> exceptions{};
bool look_for_pending = false;
uint32_t ipsr = 0;
bool primask = false;
uint8_t basepri = 0;

Exception& interrupt(Irq irq) {
    return exceptions.at(kFirstIrq + irq);
}

/// The most urgent pending exception that may interrupt what is running, or 0.
uint32_t next_exception() {
    if(primask || !look_for_pending) return 0;
    unsigned limit = ipsr != 0 ? exceptions[ipsr].priority : kThreadPriority;
    if(basepri != 0) limit = std::min<unsigned>(limit, basepri >> 2);

    uint32_t chosen = 0;
    look_for_pending = false;
    for(uint32_t number = 0; const Exception& exception : exceptions) {
        if(exception.pending && (exception.enabled || number < kFirstIrq)) {
            look_for_pending = true;
            if(exception.priority < limit) {
                chosen = number;
                limit = exception.priority;
            }
        }
        ++number;
    }
    return chosen;
}

/// Charges the processor a moment of device time, after which interrupts may come.
void take_a_moment() {
    if(sim::in_world()) sim::board::fail("the world called into the firmware");
    sim::call([] {});
}

} // namespace

uint32_t active_exception() {
    return ipsr;
}

void return_to_thread_mode() {
    ipsr = 0;
    take_a_moment();
}

bool interrupts_masked() {
    return primask;
}

void mask_interrupts() {
    primask = true;
}

void unmask_interrupts() {
    primask = false;
    take_a_moment();
}

uint8_t base_priority() {
    return basepri;
}

void set_base_priority(uint8_t value) {
    basepri = value;
    if(value == 0) take_a_moment();
}

void data_memory_barrier() {}

void enable_interrupt(Irq irq) {
    interrupt(irq).enabled = true;
    look_for_pending = true;
    sim::processor::dispatch();
}

void disable_interrupt(Irq irq) {
    interrupt(irq).enabled = false;
}

void set_pending(Irq irq) {
    sim::processor::pend(kFirstIrq + irq);
    sim::processor::dispatch();
}

void clear_pending(Irq irq) {
    interrupt(irq).pending = sim::interrupt_asserted(irq);
}

void set_interrupt_priority(Irq irq, uint8_t priority) {
    interrupt(irq).priority = priority;
}

uint8_t interrupt_priority(Irq irq) {
    return interrupt(irq).priority;
}

void set_exception_priority(SystemException exception, uint8_t priority) {
    exceptions[static_cast<size_t>(exception)].priority = priority;
}

void pend_context_switch() {
    sim::processor::pend(static_cast<uint8_t>(SystemException::PendSv));
    sim::processor::dispatch();
}

// What would be a fault on the M4 is a sanitizer's report here.
void enable_fault(Fault) {}

uint32_t fault_status() {
    return 0;
}

uint32_t memory_fault_address() {
    return 0;
}

uint32_t bus_fault_address() {
    return 0;
}

} // namespace cpu

void sim::processor::pend(uint8_t exception) {
    cpu::exceptions.at(exception).pending = true;
    cpu::look_for_pending = true;
}

void sim::processor::dispatch() {
    while(const uint32_t number = cpu::next_exception()) {
        cpu::exceptions[number].pending = false;
        const uint32_t interrupted = std::exchange(cpu::ipsr, number);
        cpu::run_handler(number);
        cpu::ipsr = interrupted;
    }
}
