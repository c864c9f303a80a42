#pragma once

#include <cstdint>
#include <span>

namespace sim {

/// The world's one source of chance: the operating system's, or after `seed` a repeatable sequence.
void fill_random(std::span<uint8_t> bytes);

} // namespace sim
