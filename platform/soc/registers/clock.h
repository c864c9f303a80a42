/// The clock and power controller. It is never gated itself.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace soc::clock {

/// The reference clock of the low-power domain, on which the core leaves the boot code.
inline constexpr uint32_t kUlpReferenceHz = 32'000'000;

/// The three M4 clock-enable registers. Reading `kGateSet` gives the gates that are on.
inline constexpr Register kGateSet{Block::Clock, 0};
inline constexpr Register kGateClear{Block::Clock, 1};
/// The ULP clock-enable register, which is written as a whole.
inline constexpr Register kUlpGates{Block::Clock, 2};

// The flash's gates: two in the second M4 register and two in the third.
inline constexpr unsigned kFlashGates = 1;
inline constexpr uint32_t kFlashClock = bit(11);
inline constexpr uint32_t kFlashBusClock = bit(12);
inline constexpr unsigned kFlashSyncGates = 2;
inline constexpr uint32_t kFlashOneHot = bit(13);
inline constexpr uint32_t kFlashCoreSync = bit(14);

/// The index of a PLL's registers.
enum Pll : uint8_t {
    kSystemPll,
    kInterfacePll,
    kI2sPll,
    kModemPll,
    kPllCount,
};

inline constexpr Register kPllPower{Block::Clock, 3};
inline constexpr uint32_t kPllOn = bit(0);
inline constexpr Register kPllReference{Block::Clock, 4};
inline constexpr uint32_t kPllReferenceCrystal = bit(0);
inline constexpr Register kPllControl{Block::Clock, 5};
/// In Hz.
inline constexpr Register kPllFrequency{Block::Clock, 6};
/// A PLL locks once it has power, its reference and a frequency.
inline constexpr Register kPllStatus{Block::Clock, 7};
inline constexpr uint32_t kPllLocked = bit(0);

/// The crystal belongs to the radio processor, which stops it unless this core asks for it.
inline constexpr Register kCrystal{Block::Clock, 8};
inline constexpr uint32_t kCrystalRequest = bit(0);

/// A clock selector picks a source and divides it. A divider of 0 or 1 leaves it as it is.
inline constexpr Field kSource{0, 3};
inline constexpr Field kDivider{3, 6};

inline constexpr Register kCoreSelector{Block::Clock, 9};
inline constexpr Register kUsart0Selector{Block::Clock, 10};
inline constexpr Register kUart1Selector{Block::Clock, 11};
inline constexpr Register kUlpUartSelector{Block::Clock, 12};
inline constexpr Register kFlashSelector{Block::Clock, 13};
inline constexpr uint32_t kFlashSwallow = bit(9);
inline constexpr uint32_t kFlashOddDivide = bit(10);

/// What a selector can pick. The flash cannot pick `kCore`; it has `kFlashCoreSync` for that.
enum Source : uint8_t {
    kUlpReference,
    kFromInterfacePll,
    kFromModemPll,
    kFromSystemPll,
    kCore,
};

/// Reads `kSelectorSwitched` when the selector's source runs and has taken over.
inline constexpr uint32_t kSelectorSwitched = bit(31);

/// Pipeline registers that the paths to memory need at high clock rates.
inline constexpr Register kHighSpeed{Block::Clock, 14};
inline constexpr uint32_t kRegisterInstructionCache = bit(0);
inline constexpr uint32_t kRegisterRadioBridge = bit(1);
inline constexpr uint32_t kRegisterRom = bit(2);

/// The core's supply voltage.
inline constexpr Register kPowerState{Block::Clock, 15};
inline constexpr uint32_t kLowVoltage = 3;
inline constexpr uint32_t kHighVoltage = 4;

/// The clocks of the always-on domain.
inline constexpr Register kAlwaysOn{Block::Clock, 16};
inline constexpr uint32_t MCU_ULP_32KHZ_XTAL_CLK_EN_b = bit(0);

inline constexpr unsigned kRegisterCount = 17;

} // namespace soc::clock
