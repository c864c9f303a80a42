#include "targets/k71/kova_hal/kova_hal_resources.h"

#include "lib/kova/core/log.h"
#include "platform/soc/registers/gpio.h"
#include "platform/soc/registers/irq.h"
#include "targets/k71/kova_hal/kova_hal_bus.h"
#include "targets/k71/kova_hal/kova_hal_interrupt_i.h"

namespace {

constexpr const char* TAG = "KovaHalResources";

/// The pads that this core takes over from the radio processor.
constexpr uint32_t kBoardPads[] = {0x3FFDFE, 0xFCE};

constexpr InputPin button(const GpioPin& gpio, const char* name, InputButton which) {
    return {&gpio, name, GpioConditionRiseFall, InputDeviceButton, {.button = which}};
}

/// Only the contact that closes matters: the switch has just left the one that opens.
constexpr InputPin switch_contact(const GpioPin& gpio, const char* name,
                                  InputSwitchPosition position) {
    return {&gpio, name, GpioConditionFall, InputDeviceSwitch, {.pos = position}};
}

} // namespace

constexpr InputPin input_pins[input_pins_count] = {
    button(gpio_sw_ok, "Ok", InputButtonOk),
    button(gpio_sw_back, "Back", InputButtonBack),
    button(gpio_sw_start_pause, "Start/Pause", InputButtonStart),
    switch_contact(gpio_sw_qelo, "Switch Qelo", InputSwitchPositionQelo),
    switch_contact(gpio_sw_status, "Switch Status", InputSwitchPositionStatus),
    switch_contact(gpio_sw_off, "Switch Off", InputSwitchPositionOff),
    switch_contact(gpio_sw_apps, "Switch Apps", InputSwitchPositionApps),
    switch_contact(gpio_sw_settings, "Switch Settings", InputSwitchPositionSettings),
};

void kova_hal_resources_init_early() {
    kova_hal_bus_enable(KovaHalBusEGPIO_CLK);
    kova_hal_bus_enable(KovaHalBusUlpEGPIO_CLK_EN);

    soc::gpio::kPadSelection[0].write(kBoardPads[0]);
    soc::gpio::kPadSelection[1].write(kBoardPads[1]);

    kova_hal_resources_init_input_pins(GpioModeInput);
}

void kova_hal_resources_init() {
    for(unsigned slot = 0; slot < soc::gpio::kSlotCount; ++slot) {
        kova_hal_interrupt_enable(soc::irq::kHpPinSlot0 + slot, kGpioPriority);
    }
    kova_hal_interrupt_enable(soc::irq::kUlpPins, kGpioPriority);
    kova_hal_interrupt_enable(soc::irq::kUulpPins, kGpioPriority);

    KOVA_LOG_I(TAG, "Init OK");
}

void kova_hal_resources_init_input_pins(GpioMode mode) {
    for(const InputPin& input : input_pins) {
        const GpioPull pull = input.gpio->type == GpioTypeUulp ? GpioPullNo : GpioPullUp;
        kova_hal_gpio_init(input.gpio, mode, pull, GpioSpeedLow);
    }
}
