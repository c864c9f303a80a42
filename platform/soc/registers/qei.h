/// The quadrature encoder interface.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace soc::qei {

inline constexpr Register kControl{Block::Qei, 0};
inline constexpr Field kEncodingMode{0, 2};
inline constexpr Field kClockFrequency{2, 9};
/// Counts the steps in one window after another.
inline constexpr uint32_t kMeasureVelocity = bit(11);

/// Both have 16 bits.
inline constexpr Register kPosition{Block::Qei, 1};
inline constexpr Register kPositionMatch{Block::Qei, 2};

inline constexpr Register kWindowMicroseconds{Block::Qei, 3};
inline constexpr Register kVelocityCompare{Block::Qei, 4};

/// The events, whether masked or not. Writing a one clears an event.
inline constexpr Register kStatus{Block::Qei, 5};
/// Writing a one masks or unmasks an event's interrupt. All start masked.
inline constexpr Register kMask{Block::Qei, 6};
inline constexpr Register kUnmask{Block::Qei, 7};
/// The position wrapped around.
inline constexpr uint32_t kPositionReset = bit(0);
inline constexpr uint32_t kPositionMatched = bit(1);
/// A window held fewer steps than the compare value.
inline constexpr uint32_t kVelocityBelow = bit(2);
inline constexpr uint32_t kWindowEnded = bit(3);

} // namespace soc::qei
