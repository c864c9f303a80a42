/// The chip SDK's calls for the motor-control PWM block. A channel is 0 to 3.
#pragma once

#include <cstdint>

#include "platform/soc/registers/pwm.h"

/// True makes that side's outputs active high, on every channel.
void mcpwm_set_output_polarity(bool low_side, bool high_side);

/// Both are in counts.
void mcpwm_set_time_period(uint8_t channel, uint16_t period, uint16_t counter_start);

/// Mode 0 makes a channel's two outputs independent.
void mcpwm_set_output_mode(uint8_t channel, uint8_t mode);

/// Mode 0 is a free-running timer.
void mcpwm_set_base_timer_mode(uint8_t channel, uint8_t mode);

/// Zero leaves the clock and the period's events undivided.
void mcpwm_period_control_config(uint8_t channel, uint8_t prescaler, uint8_t postscaler);

void mcpwm_start(uint8_t channel);
void mcpwm_stop(uint8_t channel);

/// Holds the counter at its start, until `soc::pwm::kCounterReset` is cleared.
void mcpwm_counter_reset(uint8_t channel);
