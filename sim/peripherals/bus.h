/// The chip's peripheral bus, behind which the models of this folder sit.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace sim {

uint32_t read_register(soc::Register reg);
void write_register(soc::Register reg, uintptr_t value);

} // namespace sim
