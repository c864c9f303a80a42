/// The random-number generator.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace sim::rng {

uint32_t read(soc::Register reg);
void write(soc::Register reg, uint32_t value);

} // namespace sim::rng
