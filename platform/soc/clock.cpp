/*
 * Programs the PLLs and moves the core between clocks. A PLL is set and must report its lock
 * before the core may run from it. Whoever set it records the frequency in `pll_frequencies`
 * before the core is moved, because the move ends by working `SystemCoreClock` out from that
 * record and the selector.
 */
#include "platform/soc/clock.h"

#include <algorithm>

#include "platform/soc/cpu/cpu.h"

using namespace soc::clock;

namespace {

constexpr uint32_t kMaxPllHz = 180'000'000;

rsi_error_t set_pll_frequency(const soc::ClockBlock* clock, Pll pll, uint32_t frequency,
                              uint32_t reference) {
    // Checked before the write, so a refused call leaves the PLL as it was. 180 MHz itself is
    // accepted.
    if(!clock || reference == 0 || frequency == 0 || frequency > kMaxPllHz)
        return INVALID_PARAMETERS;
    kPllFrequency[pll].write(frequency);
    return kPllStatus[pll].any(kPllLocked) ? RSI_OK : ERROR_CLOCK_NOT_ENABLED;
}

} // namespace

uint32_t soc::pll_frequencies[kPllCount];

void soc::select_clock(Register selector, Source source, uint32_t divider) {
    selector.write(kSource, source);
    // There is no timeout: a source that does not run would keep this spinning for ever.
    while(!selector.any(kSelectorSwitched)) {
    }
    selector.write(kDivider, divider);
}

void SystemCoreClockUpdate() {
    const uint32_t selector = kCoreSelector.read();
    const uint32_t source =
        kSource.of(selector) == kFromSystemPll ? soc::pll_frequencies[kSystemPll] : kUlpReferenceHz;
    // A divider of 0 counts as 1, which also avoids dividing by zero. A 180 MHz PLL with divider 2
    // gives 90 MHz.
    SystemCoreClock = source / std::max<uint32_t>(kDivider.of(selector), 1);
}

rsi_error_t clk_m4_soc_clk_config(const soc::ClockBlock* clock, M4_SOC_CLK_SRC_SEL source,
                                  uint32_t divider) {
    if(!clock || divider > kDivider.max()) return INVALID_PARAMETERS;
    if(source == M4_SOCPLLCLK && !kPllStatus[kSystemPll].any(kPllLocked))
        return ERROR_CLOCK_NOT_ENABLED;
    soc::select_clock(kCoreSelector, static_cast<Source>(source), divider);
    SystemCoreClockUpdate();
    return RSI_OK;
}

rsi_error_t clk_set_soc_pll_freq(const soc::ClockBlock* clock, uint32_t frequency,
                                 uint32_t reference) {
    return set_pll_frequency(clock, kSystemPll, frequency, reference);
}

rsi_error_t clk_set_intf_pll_freq(const soc::ClockBlock* clock, uint32_t frequency,
                                  uint32_t reference) {
    return set_pll_frequency(clock, kInterfacePll, frequency, reference);
}

void sli_si91x_xtal_turn_on_request_from_m4_to_TA() {
    kCrystal.write(kCrystalRequest);
}
