/// What the world knows of the processor core: its interrupt inputs, and what runs on its clock.
#pragma once

#include <cstdint>

namespace sim {

/// Makes the chip's interrupt `irq` pending once.
void pulse_interrupt(uint8_t irq);

/// Drives a level-sensitive request. While it is asserted, the interrupt becomes pending again each
/// time its handler returns.
void set_interrupt(uint8_t irq, bool asserted);

/// Unlike the rest, this may be called from outside the world.
bool interrupt_asserted(uint8_t irq);

/// Lets the processor sleep until an interrupt may be pending.
void wait_for_interrupt();

inline constexpr uint32_t kBootCoreFrequency = 32'000'000;

/// The frequency that the core really runs at, whatever the firmware believes.
uint32_t core_frequency();
void set_core_frequency(uint32_t hertz);

void start_system_tick(uint32_t cycles_per_tick);

void start_cycle_counter();
uint32_t cycle_count();

/// The tick count that the kernel starts from: 0, unless the `tick` command gave another.
uint32_t initial_tick_count();

} // namespace sim
