/// The three pin controllers and what the board wires to them, with `pin`, `pulse` and `!pulse`.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace sim::pins {

uint32_t read(soc::Register reg);
void write(soc::Register reg, uint32_t value);

/// A pin, and the function that it must have to carry a certain signal.
struct Signal {
    soc::Block controller;
    uint8_t pin;
    uint8_t function;
};

bool is_connected(Signal signal);

/// Whether a ULP pin offers the signal to the HP side.
bool is_routed(Signal signal);

} // namespace sim::pins
