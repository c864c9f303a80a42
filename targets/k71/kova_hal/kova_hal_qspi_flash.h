/// Switches the clock of the flash that the firmware executes from. Both functions run from RAM.
#pragma once

#include <cstdint>

#include "platform/soc/clock.h"

/// Moves the flash to another clock. Returns INVALID_PARAMETERS for a null block, an unknown source
/// or a division factor above 63, and ERROR_CLOCK_NOT_ENABLED for a PLL that is not locked. After
/// an error the flash runs as it did before.
rsi_error_t kova_hal_qspi_flash_clk_config(const soc::ClockBlock* clock, QSPI_CLK_SRC_SEL source,
                                           bool swallow, bool odd_divide, uint32_t division_factor);

/// Returns ERROR_CLOCK_NOT_ENABLED if `pll` names a PLL that is not locked, and otherwise RSI_OK.
rsi_error_t kova_hal_qspi_flash_check_present(const soc::ClockBlock* clock, soc::clock::Pll pll);
