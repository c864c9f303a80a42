#pragma once

#include <cstddef>

namespace cpu {

/// Pointers are twice as wide on the Linux board, and so is its heap.
inline constexpr size_t kHeapSize = 156'568 * (sizeof(void*) / 4);

} // namespace cpu

/// The heap's region, aligned for any type.
extern "C" std::byte __heap_start[cpu::kHeapSize];
