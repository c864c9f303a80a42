/// Brings up the hardware layer, in two stages.
#pragma once

/// The stage before the scheduler: the cycle counter, the DMA controller and the input pins.
/// Call it once, after `kova_init`.
void kova_hal_init_early();

/// The stage that needs threads: the working clocks and all remaining drivers.
/// Call it once, from a thread.
void kova_hal_init();
