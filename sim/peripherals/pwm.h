/// The PWM block and the status light on it, with the `led` command.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace sim::pwm {

uint32_t read(soc::Register reg);
void write(soc::Register reg, uint32_t value);

} // namespace sim::pwm
