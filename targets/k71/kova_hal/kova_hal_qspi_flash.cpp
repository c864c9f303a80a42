// While the flash has no clock nothing can be read from it, so the code here must call no function
// and use no constant that lives there: CPU_RAM_ONLY_CODE, which tools/check-ram-code holds to it.

#include "targets/k71/kova_hal/kova_hal_qspi_flash.h"

#include "platform/soc/cpu/cpu.h"

using namespace soc::clock;

namespace {

CPU_RAM_ONLY_CODE rsi_error_t select_pll(const soc::ClockBlock* clock, Pll pll, Source source) {
    const rsi_error_t status = kova_hal_qspi_flash_check_present(clock, pll);
    if(status == RSI_OK) kFlashSelector.write(kSource, source);
    return status;
}

CPU_RAM_ONLY_CODE rsi_error_t select_source(const soc::ClockBlock* clock, QSPI_CLK_SRC_SEL source) {
    switch(source) {
    case QSPI_ULPREFCLK:
        kFlashSelector.write(kSource, kUlpReference);
        return RSI_OK;
    case QSPI_MODELPLLCLK2:
        return select_pll(clock, kModemPll, kFromModemPll);
    case QSPI_INTFPLLCLK:
        return select_pll(clock, kInterfacePll, kFromInterfacePll);
    case QSPI_SOCPLLCLK:
        return select_pll(clock, kSystemPll, kFromSystemPll);
    case M4_SOCCLKNOSWLSYNCCLKTREEGATED:
        kGateSet[kFlashSyncGates].write(kFlashCoreSync);
        return RSI_OK;
    }
    return INVALID_PARAMETERS;
}

} // namespace

CPU_RAM_ONLY_CODE rsi_error_t kova_hal_qspi_flash_clk_config(const soc::ClockBlock* clock,
                                                             QSPI_CLK_SRC_SEL source, bool swallow,
                                                             bool odd_divide,
                                                             uint32_t division_factor) {
    if(!clock || division_factor > kDivider.max()) return INVALID_PARAMETERS;

    const uint32_t core_sync = kGateSet[kFlashSyncGates].read() & kFlashCoreSync;
    kGateClear[kFlashGates].write(kFlashClock);
    kGateClear[kFlashSyncGates].write(kFlashOneHot | kFlashCoreSync);

    const rsi_error_t status = select_source(clock, source);
    if(status == RSI_OK) {
        while(!kFlashSelector.any(kSelectorSwitched)) {
        }
        kFlashSelector.modify(kDivider.mask() | kFlashSwallow | kFlashOddDivide,
                              kDivider(division_factor) | (swallow ? kFlashSwallow : 0) |
                                  (odd_divide ? kFlashOddDivide : 0));
    } else {
        kGateSet[kFlashSyncGates].write(core_sync);
    }

    kGateSet[kFlashGates].write(kFlashClock | kFlashBusClock);
    kGateSet[kFlashSyncGates].write(kFlashOneHot);
    return status;
}

CPU_RAM_ONLY_CODE rsi_error_t kova_hal_qspi_flash_check_present(const soc::ClockBlock*, Pll pll) {
    if(pll >= kPllCount) return RSI_OK;
    return kPllStatus[pll].any(kPllLocked) ? RSI_OK : ERROR_CLOCK_NOT_ENABLED;
}
