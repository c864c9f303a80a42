/// The motor-control PWM block. It counts core clock cycles.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace soc::pwm {

/// Every register but `kPolarity` comes once for each channel.
inline constexpr unsigned kChannelCount = 4;

inline constexpr Register kPolarity{Block::Pwm, 0};
inline constexpr uint32_t kLowSideActiveHigh = bit(0);
inline constexpr uint32_t kHighSideActiveHigh = bit(1);

/// In counts, of 16 bits each.
inline constexpr Register kPeriod{Block::Pwm, 1};
inline constexpr Register kCounterStart{Block::Pwm, 2};
inline constexpr Register kDuty{Block::Pwm, 3};

inline constexpr Register kControl{Block::Pwm, 4};
inline constexpr uint32_t kRun = bit(0);
/// Holds the counter at its start.
inline constexpr uint32_t kCounterReset = bit(1);
/// The channel follows the timer of channel 0 rather than its own.
inline constexpr uint32_t kSharedTimeBase = bit(2);
/// A new duty does not wait for the end of the running period.
inline constexpr uint32_t kImmediateDuty = bit(3);
inline constexpr Field kOutputMode{4, 1};
inline constexpr Field kTimerMode{5, 3};
inline constexpr Field kPrescaler{8, 3};
inline constexpr Field kPostscaler{12, 4};

} // namespace soc::pwm
