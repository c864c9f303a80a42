/// The chip has 75 interrupts and the emulated core 32 lines, so an interrupt is given a line when
/// it is first used.
#pragma once

#include <cstdint>

namespace cpu {

inline constexpr uint32_t kFirstLineException = 16;
inline constexpr uint32_t kLineCount = 32;

extern uint8_t irq_of_line[kLineCount];

} // namespace cpu
