/*
 * Measures short spans in processor cycles: a timer records its start and length, and a delay
 * polls one until it expires.
 */
#include "targets/k71/kova_hal/kova_hal_cortex.h"

#include "lib/kova/core/check.h"
#include "platform/soc/cpu/cpu.h"

void kova_hal_cortex_init_early() {
    cpu::enable_trace_and_debug_monitor();
    cpu::start_cycle_counter();
}

void kova_hal_cortex_delay_us(uint32_t microseconds) {
    const KovaHalCortexTimer timer = kova_hal_cortex_timer_get(microseconds);
    while(!kova_hal_cortex_timer_is_expired(timer)) {
    }
}

KovaHalCortexTimer kova_hal_cortex_timer_get(uint32_t timeout_us) {
    const uint32_t cycles_per_us = SystemCoreClock / 1'000'000;
    // Keeps the product below within 32 bits: at 180 MHz the timeout must stay under 23,860,929.
    kova_check(timeout_us < UINT32_MAX / cycles_per_us);
    return {.start = cpu::cycle_count(), .value = timeout_us * cycles_per_us};
}

bool kova_hal_cortex_timer_is_expired(KovaHalCortexTimer timer) {
    // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 0x20
    // cycles.
    return cpu::cycle_count() - timer.start >= timer.value;
}

void kova_hal_debug_enable() {}
