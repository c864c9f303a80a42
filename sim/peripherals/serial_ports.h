/// The three serial ports and what listens to them, with `link`, `cts`, `!link` and `!log`.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace sim::serial_ports {

uint32_t read(soc::Register reg);
void write(soc::Register reg, uint32_t value);

/// The ports work out what has happened only when somebody looks. Whatever may alter their course
/// must hold one of these meanwhile, so that they catch up before it and plan anew after it.
class Change {
public:
    Change();
    Change(const Change&) = delete;
    ~Change();
};

} // namespace sim::serial_ports
