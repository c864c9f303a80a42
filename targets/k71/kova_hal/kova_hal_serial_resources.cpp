/*
 * Holds the constant wiring table of the serial ports, one entry per port, built from small arrays
 * of clock gates, pins and routes. The entries refer to those arrays through spans, so the arrays
 * must have static storage, as they do here.
 */
#include "platform/soc/clock.h"
#include "platform/soc/registers/irq.h"
#include "targets/k71/kova_hal/kova_hal_dma.h"
#include "targets/k71/kova_hal/kova_hal_resources.h"
#include "targets/k71/kova_hal/kova_hal_serial_i.h"

namespace {

// The gates are numbered one above the ports: USART1 here belongs to USART0, and USART2 below to
// UART1.
constexpr KovaHalBus kUsart0Gates[] = {KovaHalBusUSART1_PCLK, KovaHalBusUSART1_SCLK};
// A serial line idles high, so the pull-up keeps an unconnected receive pin from looking like a
// start bit.
constexpr KovaHalSerialPin kUsart0DataPins[] = {
    {&gpio_usart0_rx, GpioModeInput, GpioPullUp, GpioAltFn2USART0_RX},
    {&gpio_usart0_tx, GpioModeOutputPushPull, GpioPullNo, GpioAltFn2USART0_TX},
};
// Separate from the data pins, because a port opens without flow control.
constexpr KovaHalSerialPin kUsart0FlowControlPins[] = {
    {&gpio_usart0_cts, GpioModeInput, GpioPullUp, GpioAltFn2USART0_CTS},
    {&gpio_usart0_rts, GpioModeOutputPushPull, GpioPullNo, GpioAltFn2USART0_RTS},
};

constexpr KovaHalBus kUart1Gates[] = {KovaHalBusUSART2_PCLK, KovaHalBusUSART2_SCLK};
// Each signal takes two pins here, and both need their set-up. Only the first receive pin has the
// pull-up.
constexpr KovaHalSerialPin kUart1DataPins[] = {
    {&gpio_uart1_rx, GpioModeInput, GpioPullUp, GpioAltFn6SOCPERH_ON_ULP_GPIO_8},
    {&gpio_i_uart1_rx, GpioModeInput, GpioPullNo, GpioAltFn6UART1_RX},
    {&gpio_uart1_tx, GpioModeOutputPushPull, GpioPullNo, GpioAltFn6SOCPERH_ON_ULP_GPIO_11},
    {&gpio_i_uart1_tx, GpioModeOutputPushPull, GpioPullNo, GpioAltFn9UART1_TX},
};

constexpr KovaHalBus kUlpUartGates[] = {KovaHalBusUlpPCLK_UART, KovaHalBusUlpSCLK_UART,
                                        KovaHalBusULPSS_CLK};
// These pins only lead to the ULP side. The routes below complete the path: the function for
// SOC_GPIO_2 pairs with `gpio_ulp_2`, and that for SOC_GPIO_3 with `gpio_ulp_i_3`.
constexpr KovaHalSerialPin kUlpUartDataPins[] = {
    {&gpio_ulp_uart_rx, GpioModeInput, GpioPullUp, GpioAltFn9ULPPERH_ON_SOC_GPIO_2},
    {&gpio_ulp_uart_tx, GpioModeOutputPushPull, GpioPullNo, GpioAltFn9ULPPERH_ON_SOC_GPIO_3},
};
constexpr KovaHalSerialRoute kUlpUartRoutes[] = {
    {&gpio_ulp_2, GpioAltFn3ULP_UART_RX},
    {&gpio_ulp_i_3, GpioAltFn3ULP_UART_TX},
};

} // namespace

// The entries have no index of their own, so they must follow the order of `KovaHalSerialId`. A
// field left out keeps its default: `kNoDmaChannel` for the ULP UART's channels, and an empty span
// for absent flow control pins or routes.
constexpr KovaHalSerialResources kova_hal_serial_resources[KovaHalSerialIdMax] = {
    {
        .periph = soc::Block::Usart0,
        .dma_rx_channel = KovaHalDmaChannelSrcUsart0,
        .dma_tx_channel = KovaHalDmaChannelDstUsart0,
        .irqn = soc::irq::kUsart0,
        .gates = kUsart0Gates,
        .clock_selector = soc::clock::kUsart0Selector,
        .clock_source = USART_SOCPLLCLK,
        .data_pins = kUsart0DataPins,
        .flow_control_pins = kUsart0FlowControlPins,
    },
    {
        .periph = soc::Block::Uart1,
        .dma_rx_channel = KovaHalDmaChannelSrcUart1,
        .dma_tx_channel = KovaHalDmaChannelDstUart1,
        .irqn = soc::irq::kUart1,
        .gates = kUart1Gates,
        .clock_selector = soc::clock::kUart1Selector,
        .clock_source = USART_SOCPLLCLK,
        .data_pins = kUart1DataPins,
    },
    {
        .periph = soc::Block::UlpUart,
        .irqn = soc::irq::kUlpUart,
        .gates = kUlpUartGates,
        .clock_selector = soc::clock::kUlpUartSelector,
        .clock_source = ULP_UART_SOC_CLK,
        .data_pins = kUlpUartDataPins,
        .routes = kUlpUartRoutes,
    },
};
