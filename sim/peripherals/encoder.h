/// The quadrature decoder and the knob on it, with the `turn` command.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace sim::encoder {

uint32_t read(soc::Register reg);
void write(soc::Register reg, uint32_t value);

} // namespace sim::encoder
