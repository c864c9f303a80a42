#include "lib/kova/core/kernel.h"

#include <new>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/thread_i.h"
#include "platform/rtos/hooks.h"
#include "targets/k71/kova_hal/kova_hal_cortex.h"

static_assert(rtos::kTicksPerSecond == 1000, "Ticks and milliseconds are used interchangeably");
static_assert(rtos::kWaitForever == KovaWaitForever);

namespace {

constexpr int32_t kUnlocked = 0;
constexpr int32_t kLocked = 1;
constexpr uint32_t kMicrosecondsPerMillisecond = 1000;
constexpr size_t kKernelTaskStackSize = 2048;

bool scheduler_started() {
    return rtos::scheduler_state() != rtos::SchedulerState::NotStarted;
}

// Unlike kova_kernel_is_irq_or_masked, this counts masked interrupts before the start too.
void check_before_scheduler() {
    kova_check(!kova::in_interrupt() && !cpu::interrupts_masked());
    kova_check(!scheduler_started());
}

void provide_task_memory(rtos::Task** record, rtos::StackWord** stack, uint32_t* depth) {
    *record = new(memmgr_alloc_from_pool(sizeof(rtos::Task))) rtos::Task{};
    *stack = static_cast<rtos::StackWord*>(memmgr_alloc_from_pool(kKernelTaskStackSize));
    *depth = kKernelTaskStackSize / sizeof(rtos::StackWord);
}

} // namespace

void kova_init() {
    check_before_scheduler();
    kova_thread_init();
    kova_log_init();
    kova_record_init();
}

void kova_run() {
    check_before_scheduler();
    rtos::start_scheduler();
}

void kova_background() {
    kova_thread_scrub();
}

void vApplicationGetIdleTaskMemory(rtos::Task** record, rtos::StackWord** stack, uint32_t* depth) {
    provide_task_memory(record, stack, depth);
}

void vApplicationGetTimerTaskMemory(rtos::Task** record, rtos::StackWord** stack, uint32_t* depth) {
    provide_task_memory(record, stack, depth);
}

bool kova_kernel_is_irq_or_masked() {
    return kova::in_interrupt() || (cpu::interrupts_masked() && scheduler_started());
}

bool kova_kernel_is_running() {
    return rtos::scheduler_state() == rtos::SchedulerState::Running;
}

int32_t kova_kernel_lock() {
    kova_check(!kova_kernel_is_irq_or_masked());
    if(!scheduler_started()) return KovaStatusError;
    if(!kova_kernel_is_running()) return kLocked;
    rtos::suspend_all();
    return kUnlocked;
}

int32_t kova_kernel_restore_lock(int32_t lock) {
    kova_check(!kova_kernel_is_irq_or_masked());
    if(!scheduler_started()) return KovaStatusError;

    switch(lock) {
    case kLocked:
        rtos::suspend_all();
        return kLocked;
    case kUnlocked:
        if(!kova_kernel_is_running()) rtos::resume_all();
        return kova_kernel_is_running() ? kUnlocked : int32_t{KovaStatusError};
    default:
        return KovaStatusError;
    }
}

uint32_t kova_kernel_get_tick_frequency() {
    return rtos::kTicksPerSecond;
}

uint32_t kova_get_tick() {
    return rtos::tick_count();
}

void kova_delay_tick(uint32_t ticks) {
    kova_check(!kova_kernel_is_irq_or_masked());
    kova_check(rtos::current_task() != rtos::idle_task());
    if(ticks == 0) {
        rtos::yield();
    } else {
        rtos::delay(ticks);
    }
}

void kova_delay_ms(uint32_t milliseconds) {
    if(kova_kernel_is_irq_or_masked() || !kova_kernel_is_running()) {
        // A millisecond at a time, since the whole may not fit 32 bits of microseconds.
        for(; milliseconds > 0; --milliseconds) {
            kova_delay_us(kMicrosecondsPerMillisecond);
        }
        return;
    }

    // Part of the current tick has gone already, so it does not count.
    const bool add_tick = milliseconds > 0 && milliseconds < KovaWaitForever - 1;
    kova_delay_tick(add_tick ? milliseconds + 1 : milliseconds);
}

void kova_delay_us(uint32_t microseconds) {
    kova_hal_cortex_delay_us(microseconds);
}

CPU_RAM_CODE __KovaCriticalInfo __kova_critical_enter() {
    __KovaCriticalInfo info{
        .isrm = 0,
        .from_isr = cpu::active_exception() != 0 || cpu::interrupts_masked(),
        .kernel_running = kova_kernel_is_running(),
    };
    if(info.from_isr) {
        info.isrm = cpu::base_priority();
        cpu::set_base_priority(rtos::kKernelMask);
    } else if(info.kernel_running) {
        rtos::enter_critical();
    } else {
        cpu::mask_interrupts();
    }
    return info;
}

CPU_RAM_CODE void __kova_critical_exit(__KovaCriticalInfo info) {
    if(info.from_isr) {
        cpu::set_base_priority(static_cast<uint8_t>(info.isrm));
    } else if(info.kernel_running) {
        rtos::exit_critical();
    } else {
        cpu::unmask_interrupts();
    }
}
