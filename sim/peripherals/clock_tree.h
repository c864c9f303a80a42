/// The PLLs, the clock selectors and the gates.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace sim::clock_tree {

uint32_t read(soc::Register reg);
void write(soc::Register reg, uint32_t value);

/// Whether every gate that the peripheral needs is on.
bool is_clocked(soc::Block block);

/// What comes out of a selector, in Hz. It is zero while the source does not run.
uint32_t frequency(soc::Register selector);

} // namespace sim::clock_tree
