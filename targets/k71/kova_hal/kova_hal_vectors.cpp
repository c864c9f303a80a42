// Which handler serves which of the chip's interrupts. All the others return at once.

#include <utility>

#include "lib/kova/core/check.h"
#include "platform/radio/interrupt.h"
#include "platform/soc/registers/gpio.h"
#include "platform/soc/registers/irq.h"
#include "targets/k71/kova_hal/kova_hal_interrupt_i.h"

namespace {

namespace irq = soc::irq;

// Only `kDma0` has a working handler. An interrupt from another DMA controller stops the system
// instead of passing unnoticed.
void unused_dma_handler() {
    kova_crash();
}

void pin_group_handler() {
    kova_crash("Not implemented");
}

// Expands to one assignment per slot: slot 1, for example, fills entry `kHpPinSlot0 + 1` with a
// function that passes 1. The number is a template argument, so the lambda needs no capture and
// can serve as a plain handler without arguments.
template <unsigned... slot>
constexpr void add_hp_pin_slots(cpu::InterruptVectors& vectors,
                                std::integer_sequence<unsigned, slot...>) {
    ((vectors[irq::kHpPinSlot0 + slot] = [] { kova_hal_gpio_hp_handler(slot); }), ...);
}

constexpr cpu::InterruptVectors make_vectors() {
    cpu::InterruptVectors vectors{};

    vectors[irq::kTimer0] = kova_hal_interrupt_timer0_handler;
    vectors[irq::kTimer1] = kova_hal_interrupt_timer1_handler;
    vectors[irq::kTimer2] = kova_hal_interrupt_timer2_handler;
    vectors[irq::kTimer3] = kova_hal_interrupt_timer3_handler;
    vectors[irq::kQei] = kova_hal_interrupt_qei_handler;

    vectors[irq::kDma0] = kova_hal_dma_handler;
    vectors[irq::kDma1] = unused_dma_handler;
    vectors[irq::kGeneralDma] = unused_dma_handler;

    // The ports share one handler, and each lambda supplies the id that tells it which port
    // interrupted.
    vectors[irq::kUsart0] = [] { kova_hal_serial_handler(KovaHalSerialIdUsart0); };
    vectors[irq::kUart1] = [] { kova_hal_serial_handler(KovaHalSerialIdUart1); };
    vectors[irq::kUlpUart] = [] { kova_hal_serial_handler(KovaHalSerialIdUlpuart); };

    // Relies on the slots having consecutive interrupt numbers from `kHpPinSlot0` on.
    add_hp_pin_slots(vectors, std::make_integer_sequence<unsigned, soc::gpio::kSlotCount>{});
    vectors[irq::kUlpPins] = kova_hal_gpio_ulp_handler;
    vectors[irq::kUulpPins] = kova_hal_gpio_uulp_handler;
    vectors[irq::kHpPinGroup0] = pin_group_handler;
    vectors[irq::kHpPinGroup1] = pin_group_handler;
    vectors[irq::kUlpPinGroup] = pin_group_handler;

    vectors[radio::kIrq] = radio::interrupt_handler;

    return vectors;
}

} // namespace

// Being `constexpr`, the table is computed at build time and needs no start-up code to fill it.
constexpr cpu::InterruptVectors cpu::kInterruptVectors = make_vectors();
