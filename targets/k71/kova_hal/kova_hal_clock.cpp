/*
 * Moves the core and the flash from their boot clocks to PLLs. For each PLL, `prepare_pll` powers
 * it and selects its reference, the chip's routine programs the frequency, and `set_voltage_for`
 * adapts the core voltage. The core is parked on the reference clock meanwhile and moves to its
 * PLL only after that, whereupon the kernel tick is computed anew.
 */
#include "targets/k71/kova_hal/kova_hal_clock.h"

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "platform/soc/cpu/cpu.h"
#include "targets/k71/kova_hal/kova_hal_interrupt_i.h"
#include "targets/k71/kova_hal/kova_hal_qspi_flash.h"

using namespace soc::clock;

namespace {

constexpr const char* TAG = "KovaHalClock";

constexpr uint32_t kSystemPllHz = 180'000'000;
constexpr uint32_t kInterfacePllHz = 160'000'000;
constexpr uint32_t kCrystalHz = 40'000'000;
constexpr uint32_t kFlashDivisionFactor = 1;

constexpr uint32_t kPllControlSetting = 0xD900;

/// Between these two frequencies either voltage will do.
constexpr uint32_t kLowVoltageBelowHz = 90'000'000;
constexpr uint32_t kHighVoltageFromHz = 91'000'000;

// Has to run before the chip's routine that sets the frequency, which then finds the PLL powered
// and its reference chosen.
void prepare_pll(Pll pll, uint32_t frequency, uint32_t reference) {
    soc::pll_frequencies[pll] = frequency;
    kPllPower[pll].write(kPllOn);
    // The crystal is requested from the radio processor before it is selected. With another
    // reference frequency the selection stays as it is.
    if(reference == kCrystalHz) {
        sli_si91x_xtal_turn_on_request_from_m4_to_TA();
        kPllReference[pll].write(kPllReferenceCrystal);
    }
    kPllControl[pll].write(kPllControlSetting);
}

// At start-up the 180 MHz of the system PLL raises the voltage, and the 160 MHz of the interface
// PLL then finds it high and writes nothing. At 90.5 MHz neither branch applies.
void set_voltage_for(uint32_t frequency) {
    if(frequency < kLowVoltageBelowHz) {
        kPowerState.write(kLowVoltage);
    } else if(frequency >= kHighVoltageFromHz && kPowerState.read() != kHighVoltage) {
        kPowerState.write(kHighVoltage);
    }
}

/// The kernel set the tick up from the boot clock.
void rederive_tick() {
    // The counter also spends a cycle on zero, hence the minus one: 180,000,000 / 1000 - 1 =
    // 179,999. A reload too large for the counter leaves the tick unchanged.
    const uint32_t reload = SystemCoreClock / kova_kernel_get_tick_frequency() - 1;
    if(reload <= cpu::kMaxSystemTickReload) cpu::start_system_tick(reload);
}

} // namespace

void kova_hal_clock_init_early() {
    SystemCoreClockUpdate();
}

void kova_hal_clock_init() {
    const soc::ClockBlock* clock = &soc::kM4Clock;

    // The core must not run on the system PLL while that is being programmed.
    kova_check(clk_m4_soc_clk_config(clock, M4_ULPREFCLK, 0) == RSI_OK);
    // Set while the core still runs on the slow reference clock, before the PLL can drive it.
    kHighSpeed.set(kRegisterInstructionCache | kRegisterRadioBridge | kRegisterRom);
    kova_check(RSI_CLK_SetSocPllFreq(clock, kSystemPllHz, kCrystalHz) == RSI_OK);
    // The call above has already raised the voltage, so the core never runs at 180 MHz on the low
    // one.
    kova_check(clk_m4_soc_clk_config(clock, M4_SOCPLLCLK, 0) == RSI_OK);
    rederive_tick();

    kova_check(RSI_CLK_SetIntfPllFreq(clock, kInterfacePllHz, kCrystalHz) == RSI_OK);
    kova_check(kova_hal_qspi_flash_clk_config(clock, QSPI_INTFPLLCLK, false, false,
                                              kFlashDivisionFactor) == RSI_OK);

    cpu::set_exception_priority(cpu::SystemException::SysTick, kKernelPriority);
    kAlwaysOn.set(MCU_ULP_32KHZ_XTAL_CLK_EN_b);

    KOVA_LOG_I(TAG, "Init OK");
}

rsi_error_t RSI_CLK_SetSocPllFreq(const soc::ClockBlock* clock, uint32_t frequency,
                                  uint32_t reference) {
    prepare_pll(kSystemPll, frequency, reference);
    const rsi_error_t status = clk_set_soc_pll_freq(clock, frequency, reference);
    // A refused frequency leaves the voltage alone.
    if(status == RSI_OK) set_voltage_for(frequency);
    return status;
}

rsi_error_t RSI_CLK_SetIntfPllFreq(const soc::ClockBlock* clock, uint32_t frequency,
                                   uint32_t reference) {
    prepare_pll(kInterfacePll, frequency, reference);
    const rsi_error_t status = clk_set_intf_pll_freq(clock, frequency, reference);
    if(status == RSI_OK) set_voltage_for(frequency);
    return status;
}
