#include "targets/k71/kova_hal/kova_hal_pwm.h"

#include "platform/soc/cpu/cpu.h"
#include "platform/soc/mcpwm.h"
#include "targets/k71/kova_hal/kova_hal_bus.h"
#include "targets/k71/kova_hal/kova_hal_resources.h"

using namespace soc::pwm;

namespace {

constexpr uint32_t kFrequencyHz = 3000;

struct Led {
    uint8_t channel;
    const GpioPin* gpio;
    GpioAltFn alt_fn;
};

constexpr Led kRed{0, &gpio_pwm_red, GpioAltFn10PWM_0H};
constexpr Led kGreen{2, &gpio_pwm_green, GpioAltFn10PWM_2H};
constexpr Led kBlue{3, &gpio_pwm_blue, GpioAltFn10PWM_3H};
constexpr Led kLeds[] = {kRed, kGreen, kBlue};

uint32_t period_counts() {
    return SystemCoreClock / kFrequencyHz;
}

void set_brightness(const Led& led, uint8_t value) {
    kDuty[led.channel].write(value * period_counts() / 256);
}

} // namespace

void kova_hal_pwm_init() {
    kova_hal_bus_enable(KovaHalBusMCPWM_PCLK);
    mcpwm_set_output_polarity(true, true);

    for(const Led& led : kLeds) {
        mcpwm_set_time_period(led.channel, static_cast<uint16_t>(period_counts()), 0);
        mcpwm_set_output_mode(led.channel, 0);
        set_brightness(led, 0);
        mcpwm_set_base_timer_mode(led.channel, 0);
        kControl[led.channel].set(kSharedTimeBase);
    }
    for(const Led& led : kLeds) {
        mcpwm_period_control_config(led.channel, 0, 0);
    }
    // A duty that changed in the middle of a period would make the light flicker.
    kControl[0].clear(kImmediateDuty);
}

void kova_hal_pwm_start() {
    for(const Led& led : kLeds) {
        kControl[led.channel].clear(kCounterReset);
    }
    for(const Led& led : kLeds) {
        mcpwm_start(led.channel);
    }
    for(const Led& led : kLeds) {
        kova_hal_gpio_init_ex(led.gpio, GpioModeOutputPushPull, GpioPullNo, GpioSpeedHigh,
                              led.alt_fn);
    }
}

void kova_hal_pwm_stop() {
    // The pins go first, since a stopped channel keeps whatever level it had.
    for(const Led& led : kLeds) {
        kova_hal_gpio_init_simple(led.gpio, GpioModeInput);
    }
    for(const Led& led : kLeds) {
        mcpwm_stop(led.channel);
    }
    for(const Led& led : kLeds) {
        mcpwm_counter_reset(led.channel);
    }
}

void kova_hal_pwm_set_rgb(uint8_t red, uint8_t green, uint8_t blue) {
    set_brightness(kRed, red);
    set_brightness(kGreen, green);
    set_brightness(kBlue, blue);
}
