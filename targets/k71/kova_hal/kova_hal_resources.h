/// The board: its pins by name, and the controls that are wired to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "targets/k71/kova_hal/kova_hal_gpio.h"

// The status light.
inline constexpr GpioPin gpio_pwm_red{GpioTypeHp, 7};
inline constexpr GpioPin gpio_pwm_green{GpioTypeHp, 11};
inline constexpr GpioPin gpio_pwm_blue{GpioTypeHp, 15};

// The log port: two HP pads, and the ULP pins that are routed to them.
inline constexpr GpioPin gpio_ulp_uart_rx{GpioTypeHp, 8};
inline constexpr GpioPin gpio_ulp_uart_tx{GpioTypeHp, 9};
inline constexpr GpioPin gpio_ulp_2{GpioTypeUlp, 2};
inline constexpr GpioPin gpio_ulp_i_3{GpioTypeUlp, 3};

// The host link, and the open-drain interrupt line that both processors share.
inline constexpr GpioPin gpio_usart0_rts{GpioTypeHp, 53};
inline constexpr GpioPin gpio_usart0_tx{GpioTypeHp, 54};
inline constexpr GpioPin gpio_usart0_rx{GpioTypeHp, 55};
inline constexpr GpioPin gpio_usart0_cts{GpioTypeHp, 56};
inline constexpr GpioPin gpio_u5_irq{GpioTypeUlp, 1};

// The spare port: two ULP pads, and the internal HP pins that they are routed to.
inline constexpr GpioPin gpio_uart1_rx{GpioTypeUlp, 8};
inline constexpr GpioPin gpio_uart1_tx{GpioTypeUlp, 11};
inline constexpr GpioPin gpio_i_uart1_rx{GpioTypeHp, 72};
inline constexpr GpioPin gpio_i_uart1_tx{GpioTypeHp, 75};

// The encoder, routed in the same way.
inline constexpr GpioPin gpio_encoder_a{GpioTypeUlp, 9};
inline constexpr GpioPin gpio_encoder_b{GpioTypeUlp, 10};
inline constexpr GpioPin gpio_i_encoder_a{GpioTypeHp, 73};
inline constexpr GpioPin gpio_i_encoder_b{GpioTypeHp, 74};

// The buttons and the contacts of the mode switch, all active low.
inline constexpr GpioPin gpio_sw_ok{GpioTypeUulp, 1};
inline constexpr GpioPin gpio_sw_start_pause{GpioTypeUulp, 2};
inline constexpr GpioPin gpio_sw_back{GpioTypeUulp, 3};
inline constexpr GpioPin gpio_sw_qelo{GpioTypeHp, 50};
inline constexpr GpioPin gpio_sw_status{GpioTypeUlp, 7};
inline constexpr GpioPin gpio_sw_off{GpioTypeUulp, 0};
inline constexpr GpioPin gpio_sw_apps{GpioTypeUlp, 6};
inline constexpr GpioPin gpio_sw_settings{GpioTypeHp, 51};

/// The values of these three enumerations travel to the host in input events.
enum InputDevice : uint8_t {
    InputDeviceButton,
    InputDeviceSwitch,
    InputDeviceEncoder,
    InputDeviceMAX,
};

enum InputButton : uint8_t {
    InputButtonOk,
    InputButtonBack,
    InputButtonStart,
    InputButtonMAX,
};

enum InputSwitchPosition : uint8_t {
    InputSwitchPositionQelo,
    InputSwitchPositionStatus,
    InputSwitchPositionOff,
    InputSwitchPositionApps,
    InputSwitchPositionSettings,
    InputSwitchPositionMAX,
};

/// A button, or one contact of the mode switch.
struct InputPin {
    const GpioPin* gpio;
    const char* name;
    GpioCondition cond; ///< The edges that are worth an interrupt.
    InputDevice device;
    union {
        InputButton button;      ///< For `InputDeviceButton`.
        InputSwitchPosition pos; ///< For `InputDeviceSwitch`.
    };
};

inline constexpr size_t input_pins_count = 8;
extern const InputPin input_pins[input_pins_count];

/// Clocks the pin controllers, claims the board's pads and makes the controls' pins inputs.
void kova_hal_resources_init_early();

/// Enables the pin interrupts.
void kova_hal_resources_init();

/// Gives every pin of `input_pins` this mode, with a pull-up where the pad has one.
void kova_hal_resources_init_input_pins(GpioMode mode);
