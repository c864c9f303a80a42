/*
 * Sets up and runs the PWM channels by register writes. Polarity is one register for the whole
 * block, while mode, scalers, run and reset share a control register per channel.
 */
#include "platform/soc/mcpwm.h"

using namespace soc::pwm;

void mcpwm_set_output_polarity(bool low_side, bool high_side) {
    // Writes the whole register, so each call decides both sides: a false turns that side active
    // low.
    kPolarity.write((low_side ? kLowSideActiveHigh : 0) | (high_side ? kHighSideActiveHigh : 0));
}

void mcpwm_set_time_period(uint8_t channel, uint16_t period, uint16_t counter_start) {
    kPeriod[channel].write(period);
    kCounterStart[channel].write(counter_start);
}

void mcpwm_set_output_mode(uint8_t channel, uint8_t mode) {
    kControl[channel].write(kOutputMode, mode);
}

void mcpwm_set_base_timer_mode(uint8_t channel, uint8_t mode) {
    kControl[channel].write(kTimerMode, mode);
}

void mcpwm_period_control_config(uint8_t channel, uint8_t prescaler, uint8_t postscaler) {
    kControl[channel].write(kPrescaler, prescaler);
    kControl[channel].write(kPostscaler, postscaler);
}

void mcpwm_start(uint8_t channel) {
    kControl[channel].set(kRun);
}

void mcpwm_stop(uint8_t channel) {
    kControl[channel].clear(kRun);
}

void mcpwm_counter_reset(uint8_t channel) {
    kControl[channel].set(kCounterReset);
}
