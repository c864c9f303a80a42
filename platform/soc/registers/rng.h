/// The random-number generator.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace soc::rng {

inline constexpr Register kControl{Block::Rng, 0};
inline constexpr uint32_t kStopped = 0;
inline constexpr uint32_t kTrueRandom = bit(0);

/// A new word at every read, or zero while the generator is stopped.
inline constexpr Register kData{Block::Rng, 1};

} // namespace soc::rng
