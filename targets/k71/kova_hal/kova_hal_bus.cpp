/*
 * Switches the clock gates of the peripherals. A table pairs each bus with its bit, and from it an
 * array of masks, indexed by bus, is built at compile time. `switch_gate` takes the mask from that
 * array, finds the register from the bus's place in the enumeration, and changes the gate in a
 * critical section. Gates are not counted: switching one to the state it is already in stops the
 * system.
 */
#include "targets/k71/kova_hal/kova_hal_bus.h"

#include <algorithm>
#include <array>
#include <bit>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "platform/soc/registers/clock.h"

namespace {

// Holds no register, because that follows from the value of `bus`. Bit numbers therefore repeat in
// the table: bit 0 belongs to `KovaHalBusUSART1_PCLK` and also to `KovaHalBusBUS_CLK`, in another
// register.
struct GateBit {
    KovaHalBus bus;
    uint8_t bit;
};

// The order of the rows has no effect, since the masks are stored by enumerator. A new bus needs a
// row here and a place in the enumeration among the buses of its own register.
constexpr GateBit kGateBits[] = {
    {KovaHalBusUSART1_PCLK, 0},
    {KovaHalBusUSART1_SCLK, 1},
    {KovaHalBusUSART2_PCLK, 2},
    {KovaHalBusUSART2_SCLK, 3},
    {KovaHalBusQSPI_2_CLK, 4},
    {KovaHalBusQSPI_2_HCLK, 5},
    {KovaHalBusQSPI_2_M4_SOC_SYNC, 6},
    {KovaHalBusQSPI_2_CLK_ONEHOT, 7},
    {KovaHalBusCT_CLK, 9},
    {KovaHalBusCT_PCLK, 10},
    {KovaHalBusICACHE_CLK, 11},
    {KovaHalBusICACHE_CLK_2X, 12},
    {KovaHalBusRPDMA_HCLK, 13},
    {KovaHalBusSOC_PLL_SPI_CLK, 14},
    {KovaHalBusIID_CLK, 16},
    {KovaHalBusSDIO_SYS_HCLK, 17},
    {KovaHalBusCRC_CLK_M4, 18},
    {KovaHalBusM4SS_UM_CLK_STATIC_EN, 19},
    {KovaHalBusETH_HCLK, 21},
    {KovaHalBusHWRNG_PCLK, 22},
    {KovaHalBusGNSS_MEM_CLK, 23},
    {KovaHalBusCCI_PCLK, 24},
    {KovaHalBusCCI_HCLK, 25},
    {KovaHalBusCCI_CLK, 26},
    {KovaHalBusMASK_HOST_CLK_WAIT_FIX, 27},
    {KovaHalBusMASK31_HOST_CLK_CNT, 28},
    {KovaHalBusSD_MEM_INTF_CLK, 29},
    {KovaHalBusMASK_HOST_CLK_AVAILABLE_FIX, 30},
    {KovaHalBusULPSS_CLK, 31},
    {KovaHalBusGEN_SPI_MST1_HCLK, 0},
    {KovaHalBusCAN1_PCLK, 2},
    {KovaHalBusCAN1_CLK, 3},
    {KovaHalBusUDMA_HCLK, 6},
    {KovaHalBusI2C_BUS_CLK, 7},
    {KovaHalBusI2C_2_BUS_CLK, 8},
    {KovaHalBusSSI_SLV_PCLK, 9},
    {KovaHalBusSSI_SLV_SCLK, 10},
    {KovaHalBusQSPI_CLK, 11},
    {KovaHalBusQSPI_HCLK, 12},
    {KovaHalBusI2SM_SCLK, 13},
    {KovaHalBusI2SM_INTF_SCLK, 14},
    {KovaHalBusI2SM_PCLK, 15},
    {KovaHalBusQEI_PCLK, 17},
    {KovaHalBusMCPWM_PCLK, 18},
    {KovaHalBusSGPIO_PCLK, 20},
    {KovaHalBusEGPIO_PCLK, 21},
    {KovaHalBusARM_CLK, 22},
    {KovaHalBusSSI_MST_PCLK, 23},
    {KovaHalBusSSI_MST_SCLK, 24},
    {KovaHalBusMEM2_CLK, 25},
    {KovaHalBusMEM_CLK_ULP, 26},
    {KovaHalBusROM_CLK, 27},
    {KovaHalBusPLL_INTF_CLK, 28},
    {KovaHalBusSEMAPHORE_CLK, 29},
    {KovaHalBusTOT_CLK, 30},
    {KovaHalBusRMII_SOFT_RESET, 31},
    {KovaHalBusBUS_CLK, 0},
    {KovaHalBusM4_CORE_CLK, 1},
    {KovaHalBusCM_BUS_CLK, 2},
    {KovaHalBusMISC_CONFIG_PCLK, 4},
    {KovaHalBusEFUSE_CLK, 5},
    {KovaHalBusICM_CLK, 6},
    {KovaHalBusMEM1_CLK, 7},
    {KovaHalBusMEM3_CLK, 8},
    {KovaHalBusUSB_PHY_CLK_IN, 12},
    {KovaHalBusQSPI_CLK_ONEHOT, 13},
    {KovaHalBusQSPI_M4_SOC_SYNC, 14},
    {KovaHalBusEGPIO_CLK, 16},
    {KovaHalBusI2C_CLK, 17},
    {KovaHalBusI2C_2_CLK, 18},
    {KovaHalBusEFUSE_PCLK, 19},
    {KovaHalBusSGPIO_CLK, 20},
    {KovaHalBusTASS_M4SS_64K_SWITCH_CLK, 21},
    {KovaHalBusTASS_M4SS_128K_SWITCH_CLK, 22},
    {KovaHalBusTASS_M4SS_SDIO_SWITCH_CLK, 23},
    {KovaHalBusTASS_M4SS_USB_SWITCH_CLK, 24},
    {KovaHalBusROM_MISC_STATIC, 25},
    {KovaHalBusM4_SOC_CLK_FOR_OTHER, 26},
    {KovaHalBusICACHE, 27},
    {KovaHalBusUlpTOUCH_SENSOR_PCLK, 31},
    {KovaHalBusUlpFIM_AHB_CLK, 30},
    {KovaHalBusUlpULPSS_TASS_QUASI_SYNC, 27},
    {KovaHalBusUlpULPSS_M4SS_SLV_SEL, 26},
    {KovaHalBusUlpAUX_SOC_EXT_TRIG_2_SEL, 25},
    {KovaHalBusUlpAUX_SOC_EXT_TRIG_1_SEL, 24},
    {KovaHalBusUlpAUX_ULP_EXT_TRIG_2_SEL, 23},
    {KovaHalBusUlpAUX_ULP_EXT_TRIG_1_SEL, 22},
    {KovaHalBusUlpTIMER_PCLK_EN, 21},
    {KovaHalBusUlpEGPIO_PCLK_EN, 20},
    {KovaHalBusUlpEGPIO_PCLK_DYN_CTRL_DISABLE_ULP, 19},
    {KovaHalBusUlpCLK_ULP_MEMORIES, 18},
    {KovaHalBusUlpVAD_CLK_EN, 17},
    {KovaHalBusUlpFIM_CLK_EN, 16},
    {KovaHalBusUlpREG_ACCESS_SPI_CLK_EN, 15},
    {KovaHalBusUlpEGPIO_CLK_EN, 14},
    {KovaHalBusUlpCLK_TIMER, 13},
    {KovaHalBusUlpVAD_PCLK, 12},
    {KovaHalBusUlpFIM_PCLK, 11},
    {KovaHalBusUlpSCLK_UART, 10},
    {KovaHalBusUlpPCLK_UART, 9},
    {KovaHalBusUlpSCLK_SSI_MASTER, 8},
    {KovaHalBusUlpPCLK_SSI_MASTER, 7},
    {KovaHalBusUlpCLK_I2S, 6},
    {KovaHalBusUlpPCLK_I2C, 5},
    {KovaHalBusUlpIR_PCLK_EN, 4},
    {KovaHalBusUlpPCM_FSYNC_START, 1},
    {KovaHalBusUlpPCM, 0},
};

/// Each gate's mask in its register.
constexpr auto kova_hal_bus = [] {
    // Starts from zeros so that a bus without a row keeps an empty mask, which the assertion below
    // turns into a build error.
    std::array<uint32_t, KovaHalBusMAX> masks{};
    for(const auto& [bus, bit] : kGateBits) {
        masks[bus] = soc::bit(bit);
    }
    return masks;
}();
// Proves that no bus was left out of the table. It looks at one mask at a time, so it does not
// notice two buses of one register that were given the same bit.
static_assert(std::ranges::all_of(kova_hal_bus, std::has_single_bit<uint32_t>));

// These bounds split the enumeration into runs, one run per register. They hold only while the
// buses of a register stay together and the registers keep this order.
constexpr KovaHalBus kFirstOfSecondRegister = KovaHalBusGEN_SPI_MST1_HCLK;
constexpr KovaHalBus kFirstOfThirdRegister = KovaHalBusBUS_CLK;
constexpr KovaHalBus kFirstOfUlpRegister = KovaHalBusUlpTOUCH_SENSOR_PCLK;

// Meant for buses below `kFirstOfUlpRegister`; the caller has sorted out the others. A bound
// belongs to the register it opens: `KovaHalBusGEN_SPI_MST1_HCLK` gives 1 and `KovaHalBusBUS_CLK`
// gives 2.
constexpr unsigned m4_register_of(KovaHalBus bus) {
    if(bus < kFirstOfSecondRegister) return 0;
    return bus < kFirstOfThirdRegister ? 1 : 2;
}

void switch_gate(KovaHalBus bus, bool on) {
    using namespace soc::clock;

    // Must come before the mask is read, as the array ends at `KovaHalBusMAX`.
    kova_check(bus < KovaHalBusMAX);
    const uint32_t mask = kova_hal_bus[bus];

    // Covers the check as well as the write, so that the state that was checked is still the state
    // when the gate changes.
    const kova::CriticalSection critical;
    if(bus >= kFirstOfUlpRegister) {
        kova_check(kUlpGates.any(mask) != on);
        // This register holds the gates of many buses and has no separate set and clear sides, so
        // only the bits under the mask may be replaced.
        kUlpGates.modify(mask, on ? mask : 0);
    } else {
        const unsigned index = m4_register_of(bus);
        // The set register also tells which gates are on, so it is read in both directions, even
        // when the write then goes to the clear register.
        kova_check(kGateSet[index].any(mask) != on);
        (on ? kGateSet : kGateClear)[index].write(mask);
    }
}

} // namespace

// There is nothing to prepare: the masks are constants, and the gates stay as they were at boot.
void kova_hal_bus_init_early() {}

// Two drivers that share a bus must agree on which of them calls this, because the second call in
// a row fails the check.
void kova_hal_bus_enable(KovaHalBus bus) {
    switch_gate(bus, true);
}

void kova_hal_bus_disable(KovaHalBus bus) {
    switch_gate(bus, false);
}
