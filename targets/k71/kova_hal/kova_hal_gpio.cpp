#include "targets/k71/kova_hal/kova_hal_gpio.h"

#include <algorithm>
#include <array>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "platform/soc/registers/gpio.h"
#include "targets/k71/kova_hal/kova_hal_interrupt_i.h"

using namespace soc::gpio;

namespace {

struct GpioHpUlpInterrupt {
    const GpioPin* gpio;
    GpioExtiCallback callback; ///< Null while the slot is free.
    void* context;
};

struct GpioUulpInterrupt {
    GpioExtiCallback callback;
    void* context;
};

/// It changes only in critical sections, which keep the handlers out.
struct GpioInterrupt {
    std::array<GpioHpUlpInterrupt, kSlotCount> hp_ulp[2];
    std::array<GpioUulpInterrupt, kUulpInterruptPins> uulp;
};

GpioInterrupt gpio_interrupt;

constexpr soc::Block gpio_hp_ulp_peripheral[] = {soc::Block::HpGpio, soc::Block::UlpGpio};

soc::Block controller_of(GpioType type) {
    switch(type) {
    case GpioTypeHp:
    case GpioTypeUlp:
        return gpio_hp_ulp_peripheral[type];
    case GpioTypeUulp:
        return soc::Block::UulpGpio;
    }
    kova_crash();
}

soc::Register config_of(const GpioPin& gpio) {
    return kPinConfig.in(controller_of(gpio.type))[gpio.pin];
}

void set_direction(soc::Register config, GpioMode mode) {
    switch(mode) {
    case GpioModeInput:
        return config.clear(kOutput);
    case GpioModeOutputPushPull:
        return config.set(kOutput);
    case GpioModeOutputOpenDrain:
        // The pin only ever drives low, so its direction alone pulls or releases the line.
        return config.clear(kOutput | kDriveHigh);
    }
    kova_crash();
}

/// Picks from a register's rising-edge and falling-edge bits.
uint32_t edges_for(GpioCondition cond, uint32_t rise, uint32_t fall) {
    switch(cond) {
    case GpioConditionRise:
        return rise;
    case GpioConditionFall:
        return fall;
    case GpioConditionRiseFall:
        return rise | fall;
    }
    kova_crash();
}

void add_hp_ulp(const GpioPin* gpio, GpioCondition cond, GpioExtiCallback callback, void* context) {
    const soc::Register control = kSlotControl.in(controller_of(gpio->type));
    auto& slots = gpio_interrupt.hp_ulp[gpio->type];
    const auto slot = std::ranges::find(slots, nullptr, &GpioHpUlpInterrupt::callback);
    if(slot == slots.end()) kova_crash("Maximum HP/ULP interrupt count exceeded");

    *slot = {gpio, callback, context};
    control[slot - slots.begin()].write(kSlotPort(gpio->pin / kPinsPerPort) |
                                        kSlotPin(gpio->pin % kPinsPerPort) |
                                        edges_for(cond, kOnRise, kOnFall) | kUnmasked);
}

void remove_hp_ulp(const GpioPin* gpio) {
    const soc::Register control = kSlotControl.in(controller_of(gpio->type));
    auto& slots = gpio_interrupt.hp_ulp[gpio->type];
    const auto slot = std::ranges::find(slots, gpio, &GpioHpUlpInterrupt::gpio);
    if(slot == slots.end()) kova_crash("HP/ULP Gpio not configured as interrupt source");

    control[slot - slots.begin()].clear(kUnmasked | kOnRise | kOnFall);
    *slot = {};
}

void add_uulp(unsigned pin, GpioCondition cond, GpioExtiCallback callback, void* context) {
    kova_assert(pin < kUulpInterruptPins);
    gpio_interrupt.uulp[pin] = {callback, context};
    kUulpEdges.set(edges_for(cond, uulp_rise(pin), uulp_fall(pin)));
    kUulpUnmasked.set(uulp_source(pin));
}

void remove_uulp(unsigned pin) {
    kova_assert(pin < kUulpInterruptPins);
    kUulpEdges.clear(uulp_rise(pin) | uulp_fall(pin));
    kUulpUnmasked.clear(uulp_source(pin));
    gpio_interrupt.uulp[pin] = {};
}

void serve_slot(GpioType type, unsigned index) {
    const GpioHpUlpInterrupt& slot = gpio_interrupt.hp_ulp[type][index];
    if(slot.callback) slot.callback(slot.context);
    kSlotStatus.in(gpio_hp_ulp_peripheral[type])[index].write(kPending | kRose | kFell);
}

} // namespace

void kova_hal_gpio_init_ex(const GpioPin* gpio, GpioMode mode, GpioPull pull, GpioSpeed speed,
                           GpioAltFn alt_fn) {
    kova_check(gpio);
    const soc::Register config = config_of(*gpio);

    const kova::CriticalSection critical;
    config.set(kReceiverOn);
    if(gpio->type == GpioTypeUulp) {
        kova_check(pull == GpioPullNo);
        config.write(kUulpFunction, alt_fn);
    } else {
        const unsigned pad = gpio->type == GpioTypeUlp ? ulp_pad_group(gpio->pin) : gpio->pin;
        kPad.in(config.block())[pad].write(kSlew(speed) | kPull(pull) | kDriveStrength(0));
        config.write(kFunction, alt_fn);
    }
    set_direction(config, mode);
}

void kova_hal_gpio_init(const GpioPin* gpio, GpioMode mode, GpioPull pull, GpioSpeed speed) {
    kova_hal_gpio_init_ex(gpio, mode, pull, speed, GpioAltFnUnused);
}

void kova_hal_gpio_init_simple(const GpioPin* gpio, GpioMode mode) {
    kova_hal_gpio_init(gpio, mode, GpioPullNo, GpioSpeedLow);
}

void kova_hal_gpio_enable_ulp_on_hp(const GpioPin* ulp_gpio, GpioAltFn alt_fn) {
    kova_check(ulp_gpio && ulp_gpio->type == GpioTypeUlp);
    kUlpRoute[ulp_gpio->pin].write(kRouteFunction(alt_fn));
}

void kova_hal_gpio_write_open_drain(const GpioPin* gpio, bool state) {
    kova_check(gpio);
    config_of(*gpio).modify(kOutput, state ? 0 : kOutput);
}

bool kova_hal_gpio_read(const GpioPin* gpio) {
    kova_check(gpio);
    return kPinLevel.in(controller_of(gpio->type))[gpio->pin].read() != 0;
}

void kova_hal_gpio_add_int_callback(const GpioPin* gpio, GpioCondition cond,
                                    GpioExtiCallback callback, void* context) {
    kova_check(gpio && callback);

    const kova::CriticalSection critical;
    if(gpio->type == GpioTypeUulp) {
        add_uulp(gpio->pin, cond, callback, context);
    } else {
        add_hp_ulp(gpio, cond, callback, context);
    }
}

void kova_hal_gpio_remove_int_callback(const GpioPin* gpio) {
    kova_check(gpio);

    const kova::CriticalSection critical;
    if(gpio->type == GpioTypeUulp) {
        remove_uulp(gpio->pin);
    } else {
        remove_hp_ulp(gpio);
    }
}

void kova_hal_gpio_hp_handler(unsigned slot) {
    serve_slot(GpioTypeHp, slot);
}

void kova_hal_gpio_ulp_handler() {
    for(unsigned slot = 0; slot < kSlotCount; ++slot) {
        if(kSlotStatus.in(soc::Block::UlpGpio)[slot].any(kPending)) serve_slot(GpioTypeUlp, slot);
    }
}

void kova_hal_gpio_uulp_handler() {
    for(unsigned pin = 0; pin < kUulpInterruptPins; ++pin) {
        if(!kUulpStatus.any(uulp_source(pin))) continue;
        const auto& [callback, context] = gpio_interrupt.uulp[pin];
        if(callback) callback(context);
        kUulpStatus.write(uulp_source(pin));
    }
    // The controller has a fifth source, for which this package has no pin.
    if(kUulpStatus.any(uulp_source(kUulpInterruptPins))) kova_crash("Not present");
}
