/// Short delays and deadlines on the processor's cycle counter.
///
/// They work in any context. A span must fit 32 bits of cycles, which is about 23.8 s at 180 MHz;
/// a longer one stops the system.
#pragma once

#include <cstdint>

struct KovaHalCortexTimer {
    uint32_t start; ///< The cycle counter when the timer was taken.
    uint32_t value; ///< The timer's length in cycles.
};

/// Starts the cycle counter from zero. Nothing may read the counter before this.
void kova_hal_cortex_init_early();

/// Spins for that long.
void kova_hal_cortex_delay_us(uint32_t microseconds);

/// A timer that starts now.
KovaHalCortexTimer kova_hal_cortex_timer_get(uint32_t timeout_us);

bool kova_hal_cortex_timer_is_expired(KovaHalCortexTimer timer);

/// Opens the debug port before a halt. On this target it is never closed, so there is nothing to
/// do.
void kova_hal_debug_enable();
