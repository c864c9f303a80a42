/// The bridge from the tick interrupt to the kernel.
#pragma once

void kova_hal_os_init();

/// Passes one tick to the kernel, once its scheduler has started. The SysTick handler calls it.
void kova_hal_os_tick();
