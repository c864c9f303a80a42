/*
 * Compares what the clock, delay and bus gate functions do with the simulated chip's registers and
 * with the world's own time. Delays are measured by board::now_us(), so an error in the firmware's
 * idea of its clock rate can't hide itself. Clock and gate tests call a function and then read the
 * selector, gate or power register it should have changed, or left alone. Registers carry state
 * from one call to the next, and some tables depend on that order.
 */
#include <array>
#include <tuple>
#include <utility>

#include "lib/kova/core/kernel.h"
#include "platform/soc/cpu/cpu.h"
#include "platform/soc/registers/qei.h"
#include "targets/k71/kova_hal/kova_hal_bus.h"
#include "targets/k71/kova_hal/kova_hal_clock.h"
#include "targets/k71/kova_hal/kova_hal_cortex.h"
#include "targets/k71/kova_hal/kova_hal_memory.h"
#include "targets/k71/kova_hal/kova_hal_qspi_flash.h"
#include "tests/unit/hal/board.h"

namespace {

using namespace soc::clock;

constexpr const soc::ClockBlock* kClock = &soc::kM4Clock;
constexpr uint32_t kCrystalHz = 40'000'000;

// Snapshot of the selector and both gate sets, so that a refused switch can be compared as a
// whole.
auto flash_clock() {
    return std::array{kFlashSelector.read(), kGateSet[kFlashGates].read(),
                      kGateSet[kFlashSyncGates].read()};
}

TEST(Clock, TickAndDelaysKeepTrueTimeOnTheWorkingClock) {
    EXPECT_EQ(SystemCoreClock, 180'000'000U);

    // Waits for a tick edge first, so that the next 1000 ticks are whole ones and last 1,000,000
    // us.
    kova_delay_tick(1);
    double start = board::now_us();
    kova_delay_tick(1000);
    EXPECT_NEAR(board::now_us() - start, 1'000'000, 5);

    start = board::now_us();
    kova_hal_cortex_delay_us(300);
    // Accepts 300 to 302 us, so the delay may run slightly long but not short.
    EXPECT_NEAR(board::now_us() - start, 301, 1);
}

TEST(Clock, TimerSurvivesTheCycleCountersWrapButCannotSpanIt) {
    // At 180 MHz the 32-bit cycle counter wraps after about 23.86 s. Starting the 2 s timer at
    // about 23 s puts the wrap inside it, which the ASSERT_LT below confirms.
    kova_delay_ms(23'000);
    const KovaHalCortexTimer timer = kova_hal_cortex_timer_get(2'000'000);
    kova_delay_ms(1'990);
    ASSERT_LT(cpu::cycle_count(), timer.start);
    EXPECT_FALSE(kova_hal_cortex_timer_is_expired(timer));
    kova_delay_ms(10);
    EXPECT_TRUE(kova_hal_cortex_timer_is_expired(timer));

    // UINT32_MAX / 180 is 23,860,929 us, about one full turn of the counter. One microsecond less
    // is still accepted.
    kova_hal_cortex_timer_get(UINT32_MAX / 180 - 1);
    EXPECT_CRASH(kova_hal_cortex_delay_us(UINT32_MAX / 180), "kova_check failed");
}

TEST(Clock, VoltageFollowsThePllWithAGapBetweenItsSteps) {
    // The rows must run in this order, because the result depends on the voltage before. It falls
    // just below 90 MHz but rises again only at 91 MHz, so 90,999,999 stays low although
    // 90,000,000 stayed high.
    const std::pair<uint32_t, uint32_t> steps[] = {
        {90'000'000, kHighVoltage},
        {89'999'999, kLowVoltage},
        {90'999'999, kLowVoltage},
        {91'000'000, kHighVoltage},
    };
    for(const auto& [frequency, voltage] : steps) {
        EXPECT_EQ(RSI_CLK_SetIntfPllFreq(kClock, frequency, kCrystalHz), RSI_OK);
        EXPECT_EQ(kPowerState.read(), voltage) << frequency;
    }

    EXPECT_NE(RSI_CLK_SetIntfPllFreq(kClock, 0, kCrystalHz), RSI_OK);
    // The refused frequency leaves the voltage that the last row had set.
    EXPECT_EQ(kPowerState.read(), kHighVoltage);
}

TEST(Clock, FlashMovesToARunningSource) {
    EXPECT_EQ(kFlashSelector.read(), kSelectorSwitched | kSource(1) | kDivider(1));

    // 63 is the largest divider accepted; the next test has 64 refused. The two true flags show up
    // as the swallow and odd-divide bits.
    EXPECT_EQ(kova_hal_qspi_flash_clk_config(kClock, QSPI_SOCPLLCLK, true, true, 63), RSI_OK);
    EXPECT_EQ(kFlashSelector.read(),
              kSelectorSwitched | kSource(3) | kDivider(63) | kFlashSwallow | kFlashOddDivide);
    EXPECT_TRUE(kGateSet[kFlashGates].any(kFlashClock));
    EXPECT_TRUE(kGateSet[kFlashSyncGates].any(kFlashOneHot));
}

TEST(Clock, RefusedFlashSwitchLeavesTheFlashRunningAsItWas) {
    // The two starting sources differ in whether the core sync gate is on, so the refusals are
    // tried against both gate states.
    for(const QSPI_CLK_SRC_SEL present : {QSPI_INTFPLLCLK, M4_SOCCLKNOSWLSYNCCLKTREEGATED}) {
        ASSERT_EQ(kova_hal_qspi_flash_clk_config(kClock, present, false, false, 2), RSI_OK);
        EXPECT_EQ(kGateSet[kFlashSyncGates].any(kFlashCoreSync), present != QSPI_INTFPLLCLK);
        const auto before = flash_clock();

        EXPECT_EQ(kova_hal_qspi_flash_clk_config(nullptr, QSPI_SOCPLLCLK, true, true, 1), 1U);
        EXPECT_EQ(kova_hal_qspi_flash_clk_config(kClock, QSPI_SOCPLLCLK, true, true, 64), 1U);
        EXPECT_EQ(kova_hal_qspi_flash_clk_config(kClock, QSPI_CLK_SRC_SEL{5}, true, true, 1), 1U);
        EXPECT_EQ(kova_hal_qspi_flash_clk_config(kClock, QSPI_MODELPLLCLK2, true, true, 1),
                  0x1701U);
        // Catches a refusal that comes only after the selector or a gate has been changed.
        EXPECT_EQ(flash_clock(), before);
    }
}

TEST(Bus, EachGateSwitchesItsOwnBit) {
    // Rows take the lowest and highest positions of the gate sets, where a wrong offset between
    // neighbouring registers would show.
    const std::tuple<KovaHalBus, soc::Register, unsigned> gates[] = {
        {KovaHalBusUSART1_PCLK, kGateSet[0], 0},
        {KovaHalBusULPSS_CLK, kGateSet[0], 31},
        {KovaHalBusGEN_SPI_MST1_HCLK, kGateSet[1], 0},
        {KovaHalBusRMII_SOFT_RESET, kGateSet[1], 31},
        {KovaHalBusBUS_CLK, kGateSet[2], 0},
        {KovaHalBusICACHE, kGateSet[2], 27},
        {KovaHalBusUlpTOUCH_SENSOR_PCLK, kUlpGates, 31},
        {KovaHalBusUlpPCM, kUlpGates, 0},
    };
    for(const auto& [bus, enables, bit] : gates) {
        const uint32_t before = enables.read();
        kova_hal_bus_enable(bus);
        // The exclusive or leaves just the bits that changed, so a second bit switched by mistake
        // fails as well.
        EXPECT_EQ(enables.read() ^ before, soc::bit(bit)) << +bus;
        kova_hal_bus_disable(bus);
        EXPECT_EQ(enables.read(), before) << +bus;
    }
}

TEST(Bus, GatesSwitchStrictlyInPairs) {
    // The first two gates are already on and the QEI gate is off, so each call would repeat the
    // present state.
    EXPECT_CRASH(kova_hal_bus_enable(KovaHalBusUDMA_HCLK), "kova_check failed");
    EXPECT_CRASH(kova_hal_bus_enable(KovaHalBusUlpEGPIO_CLK_EN), "kova_check failed");
    EXPECT_CRASH(kova_hal_bus_disable(KovaHalBusQEI_PCLK), "kova_check failed");
    EXPECT_CRASH(kova_hal_bus_enable(KovaHalBusMAX), "kova_check failed");
}

TEST(Bus, PeripheralWithoutItsClockDoesNothing) {
    // Written while the gate is still off, so the value is lost and reads as 0 once the clock
    // runs.
    soc::qei::kPosition.write(7);
    kova_hal_bus_enable(KovaHalBusQEI_PCLK);
    EXPECT_EQ(soc::qei::kPosition.read(), 0U);
    soc::qei::kPosition.write(7);
    EXPECT_EQ(soc::qei::kPosition.read(), 7U);
}

TEST(Memory, TheHeapIsTheOnlyRegion) {
    EXPECT_CRASH(kova_hal_memory_get_region(1), "kova_check failed");
}

} // namespace
