/// How each serial port is wired: its registers, DMA channels, clocks and pins.
#pragma once

#include <cstdint>
#include <span>

#include "platform/soc/cpu/nvic.h"
#include "platform/soc/registers/clock.h"
#include "targets/k71/kova_hal/kova_hal_bus.h"
#include "targets/k71/kova_hal/kova_hal_gpio.h"
#include "targets/k71/kova_hal/kova_hal_serial.h"

/// A pin, and the set-up that connects it to a port.
struct KovaHalSerialPin {
    const GpioPin* gpio;
    GpioMode mode;
    GpioPull pull;
    GpioAltFn alt_fn;
};

/// A ULP pin, and the function of it that is routed to an HP pad.
struct KovaHalSerialRoute {
    const GpioPin* ulp_gpio;
    GpioAltFn alt_fn;
};

inline constexpr uint16_t kNoDmaChannel = 0xFFFF;

struct KovaHalSerialResources {
    soc::Block periph;
    uint16_t dma_rx_channel = kNoDmaChannel;
    uint16_t dma_tx_channel = kNoDmaChannel;
    cpu::Irq irqn;
    std::span<const KovaHalBus> gates;
    soc::Register clock_selector;
    soc::clock::Source clock_source;
    std::span<const KovaHalSerialPin> data_pins;
    std::span<const KovaHalSerialPin> flow_control_pins = {};
    std::span<const KovaHalSerialRoute> routes = {};
};

extern const KovaHalSerialResources kova_hal_serial_resources[KovaHalSerialIdMax];
