// The peripheral bus leads to the simulated chip. On the chip an access is one load or store, which
// fetches nothing from the flash, so here it lives in RAM: code that runs while the flash has no
// clock reaches the registers through it as well. It hands the world its own routines, which run
// from RAM too, rather than going through sim::call, whose glue would be instantiated in flash.

#include "sim/peripherals/bus.h"

#include "platform/soc/cpu/cpu.h"
#include "platform/soc/registers/register.h"
#include "sim/world.h"

namespace soc {
namespace {

struct Access {
    uint32_t address;
    uintptr_t value;
};

CPU_RAM_ONLY_CODE void read_in_world(void* argument) {
    auto& access = *static_cast<Access*>(argument);
    access.value = sim::read_register(Register{access.address});
}

CPU_RAM_ONLY_CODE void write_in_world(void* argument) {
    const auto& access = *static_cast<const Access*>(argument);
    sim::write_register(Register{access.address}, access.value);
}

} // namespace

CPU_RAM_ONLY_CODE uint32_t bus_read(uint32_t address) {
    Access access{address, 0};
    sim::enter_world(read_in_world, &access);
    return static_cast<uint32_t>(access.value);
}

CPU_RAM_ONLY_CODE void bus_write(uint32_t address, uintptr_t value) {
    Access access{address, value};
    sim::enter_world(write_in_world, &access);
}

} // namespace soc
