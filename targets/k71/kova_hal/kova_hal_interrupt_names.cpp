// The names by which a crash report tells exceptions apart.

#include "platform/soc/cpu/cpu.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"

namespace {

struct ExceptionName {
    uint8_t number;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {2, "NMI"},
    {3, "HardFault"},
    {4, "MemMgmt"},
    {5, "BusFault"},
    {6, "UsageFault"},
    {11, "SVC"},
    {12, "DebugMon"},
    {14, "PendSV"},
    {15, "SysTick"},
    {18, "TIMER0"},
    {19, "TIMER1"},
    {20, "TIMER2"},
    {21, "TIMER3"},
    {22, "CAP_SENSOR"},
    {23, "COMP2"},
    {24, "COMP1"},
    {26, "UDMA1"},
    {27, "ADC"},
    {28, "ULPSS_UART"},
    {29, "I2C2"},
    {30, "I2S1"},
    {31, "IR_DECODER"},
    {32, "SSI2"},
    {33, "FIM"},
    {34, "ULP_EGPIO_PIN"},
    {35, "ULP_EGPIO_GROUP"},
    {36, "NPSS_TO_MCU_WDT_INTR"},
    {37, "NPSS_TO_MCU_GPIO_INTR"},
    {38, "NPSS_TO_MCU_SYSRTC_INTR"},
    {39, "NPSS_TO_MCU_BOD_INTR"},
    {40, "NPSS_TO_MCU_BUTTON_INTR"},
    {41, "NPSS_TO_MCU_SDC_INTR"},
    {42, "NPSS_TO_MCU_WIRELESS_INTR"},
    {43, "NPSS_MCU_INTR"},
    {44, "MCU_CAL_ALARM"},
    {45, "MCU_CAL_RTC"},
    {47, "GPDMA"},
    {49, "UDMA0"},
    {50, "CT"},
    {51, "HIF0"},
    {52, "HIF1"},
    {53, "SIO"},
    {54, "USART0"},
    {55, "UART1"},
    {57, "EGPIO_WAKEUP"},
    {58, "I2C0"},
    {60, "SSISlave"},
    {62, "GSPI0"},
    {63, "SSI0"},
    {64, "MCPWM"},
    {65, "QEI"},
    {66, "EGPIO_GROUP_0"},
    {67, "EGPIO_GROUP_1"},
    {68, "EGPIO_PIN_0"},
    {69, "EGPIO_PIN_1"},
    {70, "EGPIO_PIN_2"},
    {71, "EGPIO_PIN_3"},
    {72, "EGPIO_PIN_4"},
    {73, "EGPIO_PIN_5"},
    {74, "EGPIO_PIN_6"},
    {75, "EGPIO_PIN_7"},
    {76, "QSPI"},
    {77, "I2C1"},
    {78, "MVP"},
    {79, "MVP_WAKEUP"},
    {80, "I2S0"},
    {85, "PLL_CLOCK"},
    {90, "TASS_P2P"},
};

} // namespace

CPU_RAM_CODE const char* kova_hal_interrupt_get_name(uint8_t exception_number) {
    for(const auto& [number, name] : kExceptionNames) {
        if(number == exception_number) return name;
    }
    return nullptr;
}
