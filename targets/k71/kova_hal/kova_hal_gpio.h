/// Pins and their edge interrupts. Every function may be called from an interrupt.
#pragma once

#include <cstdint>

/// The chip's three pin domains: the main one, the low-power one and the always-on one.
enum GpioType : uint8_t {
    GpioTypeHp,
    GpioTypeUlp,
    GpioTypeUulp,
};

/// An interrupt registration is known by the address of its pin, so always pass the board's own
/// constant and never a copy.
struct GpioPin {
    GpioType type;
    uint8_t pin;
};

enum GpioMode : uint8_t {
    GpioModeInput,
    GpioModeOutputPushPull,
    GpioModeOutputOpenDrain,
};

enum GpioPull : uint8_t {
    GpioPullNo,
    GpioPullUp,
    GpioPullDown,
};

/// The pad's slew rate.
enum GpioSpeed : uint8_t {
    GpioSpeedLow,
    GpioSpeedHigh,
};

/// The pad's function. What a number means depends on the pad.
enum GpioAltFn : uint8_t {
    GpioAltFnUnused = 0,
    GpioAltFn1 = 1,
    GpioAltFn2USART0_CLK = 2,
    GpioAltFn2USART0_RTS = 2,
    GpioAltFn2USART0_TX = 2,
    GpioAltFn2USART0_RX = 2,
    GpioAltFn2USART0_CTS = 2,
    GpioAltFn3ULP_UART_RX = 3,
    GpioAltFn3ULP_UART_TX = 3,
    GpioAltFn3QEI_PHA = 3,
    GpioAltFn3QEI_PHB = 3,
    GpioAltFn4 = 4,
    GpioAltFn5 = 5,
    GpioAltFn6SOCPERH_ON_ULP_GPIO_8 = 6,
    GpioAltFn6SOCPERH_ON_ULP_GPIO_9 = 6,
    GpioAltFn6SOCPERH_ON_ULP_GPIO_10 = 6,
    GpioAltFn6SOCPERH_ON_ULP_GPIO_11 = 6,
    GpioAltFn6UART1_RX = 6,
    GpioAltFn7 = 7,
    GpioAltFn8 = 8,
    GpioAltFn9ULPPERH_ON_SOC_GPIO_2 = 9,
    GpioAltFn9ULPPERH_ON_SOC_GPIO_3 = 9,
    GpioAltFn9UART1_TX = 9,
    GpioAltFn10 = 10,
    GpioAltFn10PWM_0H = 10,
    GpioAltFn10PWM_2H = 10,
    GpioAltFn10PWM_3H = 10,
    GpioAltFn11 = 11,
    GpioAltFn12 = 12,
    GpioAltFn13 = 13,
    GpioAltFn14 = 14,
    GpioAltFn15 = 15,
};

enum GpioCondition : uint8_t {
    GpioConditionRise,
    GpioConditionFall,
    GpioConditionRiseFall,
};

/// Runs in the pin's interrupt, where only the interrupt-safe kernel calls are allowed.
using GpioExtiCallback = void (*)(void* context);

/// Configures a pin. An open-drain output starts released.
///
/// ULP pins share their pull and speed in groups (0 to 3, 4 to 7, 8 and up), and this call sets the
/// whole group's. UULP pins have neither: a pull on one stops the system.
void kova_hal_gpio_init_ex(const GpioPin* gpio, GpioMode mode, GpioPull pull, GpioSpeed speed,
                           GpioAltFn alt_fn);

/// Configures a pin as plain GPIO.
void kova_hal_gpio_init(const GpioPin* gpio, GpioMode mode, GpioPull pull, GpioSpeed speed);

/// Configures a pin as plain GPIO, slow and without a pull.
void kova_hal_gpio_init_simple(const GpioPin* gpio, GpioMode mode);

/// Routes one function of a ULP pin to the HP side.
void kova_hal_gpio_enable_ulp_on_hp(const GpioPin* ulp_gpio, GpioAltFn alt_fn);

/// Releases an open-drain line (true) or pulls it low (false).
void kova_hal_gpio_write_open_drain(const GpioPin* gpio, bool state);

/// True while the pin is high.
bool kova_hal_gpio_read(const GpioPin* gpio);

/// Calls back on the given edges of a pin. The HP and the ULP domain have eight slots each, and a
/// ninth registration stops the system. UULP pins 0 to 3 have one each of their own.
void kova_hal_gpio_add_int_callback(const GpioPin* gpio, GpioCondition cond,
                                    GpioExtiCallback callback, void* context);

/// Ends a registration; a callback may end its own. An HP or ULP pin must have one.
void kova_hal_gpio_remove_int_callback(const GpioPin* gpio);
