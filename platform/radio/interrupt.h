/// The radio processor's interrupt, for the program's vector table.
#pragma once

#include "platform/soc/cpu/nvic.h"

namespace radio {

inline constexpr cpu::Irq kIrq = 74;

/// The driver enables the interrupt when it first boots the radio processor.
void interrupt_handler();

} // namespace radio
