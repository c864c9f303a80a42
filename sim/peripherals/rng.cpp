/*
 * Answers a read of anything but the control register with four fresh bytes from fill_random(), or
 * with zero while the kTrueRandom bits are off.
 */
#include "sim/peripherals/rng.h"

#include <array>
#include <bit>

#include "platform/soc/registers/rng.h"
#include "sim/random.h"

namespace sim::rng {
namespace {

using namespace soc::rng;

uint32_t control = kStopped;

} // namespace

uint32_t read(soc::Register reg) {
    if(reg.id() == kControl.id()) return control;

    std::array<uint8_t, sizeof(uint32_t)> bytes{};
    if(control & kTrueRandom) fill_random(bytes);
    return std::bit_cast<uint32_t>(bytes);
}

void write(soc::Register reg, uint32_t value) {
    if(reg.id() == kControl.id()) control = value;
}

} // namespace sim::rng
