#pragma once

#include <cstdint>

namespace cpu {

/// For the ports: calls the handler of an exception, by the chip's numbering.
void run_handler(uint32_t exception);

} // namespace cpu

/// The kernel's port defines this.
extern "C" void PendSV_Handler();
