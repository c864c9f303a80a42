/// Dims the red, green and blue parts of the status light at 3 kHz. One thread at a time may use
/// it.
#pragma once

#include <cstdint>

/// Sets the PWM block up, once the core runs on its working clock. The light stays dark.
void kova_hal_pwm_init();

/// Starts the counters and connects the light to them.
void kova_hal_pwm_start();

/// Disconnects the light and stops the counters.
void kova_hal_pwm_stop();

/// Sets each part to value/256 of full brightness from the next period on, started or not.
void kova_hal_pwm_set_rgb(uint8_t red, uint8_t green, uint8_t blue);
