#include "targets/k71/kova_hal/kova_hal_interrupt.h"

#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "platform/soc/cpu/cpu.h"
#include "platform/soc/cpu/fault.h"
#include "platform/soc/registers/irq.h"
#include "targets/k71/kova_hal/kova_hal_interrupt_i.h"
#include "targets/k71/kova_hal/kova_hal_os.h"

namespace {

constexpr const char* TAG = "KovaHalInterrupt";

constexpr cpu::Irq kova_hal_interrupt_irqn[KovaHalInterruptIdMax] = {
    soc::irq::kTimer0, soc::irq::kTimer1, soc::irq::kTimer2, soc::irq::kTimer3, soc::irq::kQei,
};

struct KovaHalInterruptISRPair {
    KovaHalInterruptISR isr; ///< Null while the slot is free.
    void* context;
};

struct KovaHalIterrupt {
    KovaHalInterruptISRPair isr[KovaHalInterruptIdMax];
    /// A more urgent handler can break into an update, so the figure may fall a little short.
    uint32_t counter_time_in_isr_total;
};

KovaHalIterrupt kova_hal_interrupt;

CPU_RAM_CODE void count_time_since(uint32_t start) {
    kova_hal_interrupt.counter_time_in_isr_total += cpu::cycle_count() - start;
}

CPU_RAM_CODE void call_slot(KovaHalInterruptId index) {
    const KovaHalInterruptISRPair& slot = kova_hal_interrupt.isr[index];
    kova_check(slot.isr);

    const uint32_t start = cpu::cycle_count();
    slot.isr(slot.context);
    count_time_since(start);
}

} // namespace

CPU_RAM_CODE void kova_hal_interrupt_init() {
    cpu::set_exception_priority(cpu::SystemException::SvCall, kSvCallPriority);
    cpu::set_exception_priority(cpu::SystemException::PendSv, kKernelPriority);

    cpu::enable_fault(cpu::Fault::Usage);
    cpu::enable_fault(cpu::Fault::Bus);
    cpu::enable_fault(cpu::Fault::MemManage);

    KOVA_LOG_I(TAG, "Init OK");
}

CPU_RAM_CODE void kova_hal_interrupt_set_isr(KovaHalInterruptId index, KovaHalInterruptISR isr,
                                             void* context) {
    kova_hal_interrupt_set_isr_ex(index, KovaHalInterruptPriorityNormal, isr, context);
}

CPU_RAM_CODE void kova_hal_interrupt_set_isr_ex(KovaHalInterruptId index,
                                                KovaHalInterruptPriority priority,
                                                KovaHalInterruptISR isr, void* context) {
    kova_check(index < KovaHalInterruptIdMax);
    kova_check((priority >= KovaHalInterruptPriorityLowest &&
                priority <= KovaHalInterruptPriorityHighest) ||
               priority == KovaHalInterruptPriorityKamiSama);

    KovaHalInterruptISRPair& slot = kova_hal_interrupt.isr[index];
    const cpu::Irq irq = kova_hal_interrupt_irqn[index];

    // The interrupt is never enabled while its slot changes.
    if(isr) {
        kova_check(!slot.isr);
        slot = {isr, context};
        cpu::data_memory_barrier();
        cpu::clear_pending(irq);
        kova_hal_interrupt_enable(irq, static_cast<uint8_t>(kNormalPriority - priority));
    } else {
        cpu::disable_interrupt(irq);
        cpu::clear_pending(irq);
        slot = {nullptr, context};
        cpu::data_memory_barrier();
    }
}

CPU_RAM_CODE uint32_t kova_hal_interrupt_get_time_in_isr_total() {
    return kova_hal_interrupt.counter_time_in_isr_total;
}

CPU_RAM_CODE void kova_hal_interrupt_timer0_handler() {
    call_slot(KovaHalInterruptIdTimer0);
}

CPU_RAM_CODE void kova_hal_interrupt_timer1_handler() {
    call_slot(KovaHalInterruptIdTimer1);
}

CPU_RAM_CODE void kova_hal_interrupt_timer2_handler() {
    call_slot(KovaHalInterruptIdTimer2);
}

CPU_RAM_CODE void kova_hal_interrupt_timer3_handler() {
    call_slot(KovaHalInterruptIdTimer3);
}

CPU_RAM_CODE void kova_hal_interrupt_qei_handler() {
    call_slot(KovaHalInterruptIdQEI);
}

CPU_RAM_CODE void SysTick_Handler() {
    const uint32_t start = cpu::cycle_count();
    kova_hal_os_tick();
    count_time_since(start);
}
