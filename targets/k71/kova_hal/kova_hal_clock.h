/// The clock tree: the core on the system PLL at 180 MHz, the flash on the interface PLL at 160
/// MHz.
#pragma once

#include <cstdint>

#include "platform/soc/clock.h"

/// Computes `SystemCoreClock` from the clocks that the boot code left.
void kova_hal_clock_init_early();

/// Moves the core and the flash onto their working clocks and keeps the tick at 1 ms.
/// Whatever was derived from `SystemCoreClock` before this call is stale after it.
void kova_hal_clock_init();

/// Programs a PLL and sets the core voltage that its frequency needs. Both frequencies are in Hz.
/// Returns 0, or the error with which the chip refused the frequency.
rsi_error_t RSI_CLK_SetSocPllFreq(const soc::ClockBlock* clock, uint32_t frequency,
                                  uint32_t reference);
rsi_error_t RSI_CLK_SetIntfPllFreq(const soc::ClockBlock* clock, uint32_t frequency,
                                   uint32_t reference);
