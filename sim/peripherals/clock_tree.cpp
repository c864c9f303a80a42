/*
 * Keeps the clock registers as a table and works out from it which blocks are clocked and what
 * frequency a selector gives. Frequencies are computed anew at each question, so a changed PLL or
 * divider needs no further update. The core is the exception: write() passes its new frequency on
 * through set_core_frequency().
 */
#include "sim/peripherals/clock_tree.h"

#include <algorithm>
#include <array>

#include "platform/soc/registers/clock.h"
#include "sim/core.h"

namespace sim::clock_tree {
namespace {

using namespace soc::clock;
using soc::bit;
using soc::Block;

static_assert(kUlpReferenceHz == kBootCoreFrequency);

/// No row of registers is longer than the row of PLLs.
using Registers = std::array<std::array<uint32_t, kPllCount>, kRegisterCount>;

/// The boot code leaves the flash running, and all else off.
constinit Registers registers = [] {
    Registers reset{};
    reset[kGateSet.id()][kFlashGates] = kFlashClock | kFlashBusClock;
    reset[kGateSet.id()][kFlashSyncGates] = kFlashOneHot;
    reset[kPowerState.id()][0] = kLowVoltage;
    return reset;
}();

uint32_t& at(soc::Register reg) {
    return registers.at(reg.id()).at(reg.index());
}

bool all_on(soc::Register gates, uint32_t mask) {
    return (at(gates) & mask) == mask;
}

// The registers must hold exactly the expected values, so an extra bit counts as off. There is no
// delay for locking: the PLL runs as soon as the last of these settings is right.
uint32_t pll_frequency(unsigned pll) {
    const bool has_reference =
        at(kPllReference[pll]) == kPllReferenceCrystal && at(kCrystal) == kCrystalRequest;
    return has_reference && at(kPllPower[pll]) == kPllOn ? at(kPllFrequency[pll]) : 0;
}

uint32_t source_frequency(uint32_t source) {
    switch(source) {
    case kUlpReference:
        return kUlpReferenceHz;
    case kFromInterfacePll:
        return pll_frequency(kInterfacePll);
    case kFromModemPll:
        return pll_frequency(kModemPll);
    case kFromSystemPll:
        return pll_frequency(kSystemPll);
    case kCore:
        // This is the frequency that the core has now, which can differ from what its selector
        // asks for while the new source is stopped.
        return core_frequency();
    default:
        return 0;
    }
}

} // namespace

uint32_t read(soc::Register reg) {
    switch(reg.id()) {
    case kPllStatus.id():
        return pll_frequency(reg.index()) != 0 ? kPllLocked : 0;
    case kCoreSelector.id():
    case kUsart0Selector.id():
    case kUart1Selector.id():
    case kUlpUartSelector.id():
    case kFlashSelector.id():
        // The flag is worked out at each read, so whatever was written to that bit is dropped.
        return (at(reg) & ~kSelectorSwitched) | (frequency(reg) != 0 ? kSelectorSwitched : 0);
    default:
        return at(reg);
    }
}

void write(soc::Register reg, uint32_t value) {
    if(reg.id() == kGateSet.id()) {
        at(reg) |= value;
    } else if(reg.id() == kGateClear.id()) {
        // The set register holds the state of the gates, and the clear register just takes bits
        // out of the row with the same index. With gates 0b1100, writing 0b0100 to the clear
        // register leaves 0b1000.
        at(kGateSet[reg.index()]) &= ~value;
    } else {
        at(reg) = value;
    }

    // A selector stays on its old source until the new one runs.
    const uint32_t core = frequency(kCoreSelector);
    // Checked after any write, since a PLL or crystal register can change the core clock as well
    // as the selector can.
    if(core != 0 && core != core_frequency()) set_core_frequency(core);
}

bool is_clocked(Block block) {
    switch(block) {
    case Block::Clock:
    case Block::UulpGpio:
        return true;
    case Block::Usart0:
        return all_on(kGateSet[0], bit(0) | bit(1));
    case Block::Uart1:
        return all_on(kGateSet[0], bit(2) | bit(3));
    case Block::UlpUart:
        // This port needs its gates in both domains, the one in the main set and the two in the
        // ULP register.
        return all_on(kGateSet[0], bit(31)) && all_on(kUlpGates, bit(9) | bit(10));
    case Block::Dma:
        return all_on(kGateSet[1], bit(6));
    case Block::HpGpio:
        return all_on(kGateSet[2], bit(16));
    case Block::UlpGpio:
        return all_on(kUlpGates, bit(14));
    case Block::Pwm:
        return all_on(kGateSet[1], bit(18));
    case Block::Qei:
        return all_on(kGateSet[1], bit(17));
    case Block::Rng:
        return all_on(kGateSet[0], bit(22));
    }
    return false;
}

uint32_t frequency(soc::Register selector) {
    const uint32_t setting = at(selector);
    // A divider of 0 counts as 1, which also avoids a division by zero. From 180 MHz, a divider of
    // 0 or 1 gives 180 MHz and 3 gives 60 MHz.
    return source_frequency(kSource.of(setting)) / std::max<uint32_t>(kDivider.of(setting), 1);
}

} // namespace sim::clock_tree
