/// The chip SDK's clock calls.
#pragma once

#include <cstdint>

#include "platform/soc/registers/clock.h"

enum rsi_error_t : uint32_t {
    RSI_OK = 0,
    INVALID_PARAMETERS = 1,
    ERROR_CLOCK_NOT_ENABLED = 0x1701,
};

/// The sources of the core's clock.
enum M4_SOC_CLK_SRC_SEL : uint8_t {
    M4_ULPREFCLK = soc::clock::kUlpReference,
    M4_SOCPLLCLK = soc::clock::kFromSystemPll,
};

/// The sources that the serial ports run on.
inline constexpr soc::clock::Source USART_SOCPLLCLK = soc::clock::kFromSystemPll;
inline constexpr soc::clock::Source ULP_UART_SOC_CLK = soc::clock::kCore;

/// The sources of the flash's clock.
enum QSPI_CLK_SRC_SEL : uint8_t {
    QSPI_ULPREFCLK,
    QSPI_MODELPLLCLK2,
    QSPI_INTFPLLCLK,
    QSPI_SOCPLLCLK,
    M4_SOCCLKNOSWLSYNCCLKTREEGATED,
};

namespace soc {

/// The clock controller, as the calls below take it.
struct ClockBlock {
    Block block;
};
inline constexpr ClockBlock kM4Clock{Block::Clock};

/// The frequencies that the PLLs were set to, in Hz. Whoever programs a PLL records it here, for
/// `SystemCoreClockUpdate` to go by.
extern uint32_t pll_frequencies[clock::kPllCount];

/// Switches a clock selector to a source, waits until that has taken over, and sets the divider.
/// The source must be running.
void select_clock(Register selector, clock::Source source, uint32_t divider);

} // namespace soc

/// Works `SystemCoreClock` out from the present clock configuration.
void SystemCoreClockUpdate();

/// Moves the core to another clock and updates `SystemCoreClock`. A PLL must be locked first.
rsi_error_t clk_m4_soc_clk_config(const soc::ClockBlock* clock, M4_SOC_CLK_SRC_SEL source,
                                  uint32_t divider);

/// Program a PLL, which must have power and its reference, and report whether it locked.
rsi_error_t clk_set_soc_pll_freq(const soc::ClockBlock* clock, uint32_t frequency,
                                 uint32_t reference);
rsi_error_t clk_set_intf_pll_freq(const soc::ClockBlock* clock, uint32_t frequency,
                                  uint32_t reference);

/// Asks the radio processor to keep its crystal running for this core.
void sli_si91x_xtal_turn_on_request_from_m4_to_TA();
