/// What the drivers and the vector table share: the priorities and the handlers.
#pragma once

#include <cstdint>

#include "platform/soc/cpu/nvic.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"
#include "targets/k71/kova_hal/kova_hal_serial.h"

/// The interrupt controller's priorities. Lower is more urgent, and only a handler at 5 or above
/// may call the kernel.
inline constexpr uint8_t kSvCallPriority = 0;
inline constexpr uint8_t kGpioPriority = 5;
inline constexpr uint8_t kNormalPriority = 10;
inline constexpr uint8_t kKernelPriority = 15;

inline void kova_hal_interrupt_enable(cpu::Irq irq, uint8_t priority) {
    cpu::set_interrupt_priority(irq, priority);
    cpu::enable_interrupt(irq);
}

void kova_hal_interrupt_timer0_handler();
void kova_hal_interrupt_timer1_handler();
void kova_hal_interrupt_timer2_handler();
void kova_hal_interrupt_timer3_handler();
void kova_hal_interrupt_qei_handler();

void kova_hal_dma_handler();

void kova_hal_serial_handler(KovaHalSerialId id);

void kova_hal_gpio_hp_handler(unsigned slot);
void kova_hal_gpio_ulp_handler();
void kova_hal_gpio_uulp_handler();
