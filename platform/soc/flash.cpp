/*
 * Turns a chip address into an offset in the simulated data flash and does the access in the
 * world: 0x083F6000 becomes 0x1000. The subtraction is unsigned, so an address below `kDataStart`
 * becomes a huge offset.
 */
#include "platform/soc/flash.h"

#include "sim/flash.h"
#include "sim/world.h"

namespace soc::flash {

static_assert(kSectorSize == sim::Flash::kSectorSize);

bool read(uint32_t address, std::span<uint8_t> data) {
    return sim::call([&] { return sim::data_flash().read(address - kDataStart, data); });
}

bool program(uint32_t address, std::span<const uint8_t> data) {
    return sim::call([&] { return sim::data_flash().program(address - kDataStart, data); });
}

bool erase_sector(uint32_t address) {
    return sim::call([&] { return sim::data_flash().erase(address - kDataStart, kSectorSize); });
}

} // namespace soc::flash
