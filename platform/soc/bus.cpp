// The peripheral bus leads to the simulated chip.

#include "sim/peripherals/bus.h"

#include "platform/soc/registers/register.h"
#include "sim/world.h"

namespace soc {

uint32_t bus_read(uint32_t address) {
    return sim::call([address] { return sim::read_register(Register{address}); });
}

void bus_write(uint32_t address, uintptr_t value) {
    sim::call([address, value] { sim::write_register(Register{address}, value); });
}

} // namespace soc
