/*
 * Tells which duty each light shows at the moment it is asked. No timer runs: writes record start
 * times and duties, and the present state is worked out from now(). A new duty normally waits for
 * the end of the running period, and a channel may take its periods from channel 0 instead of its
 * own counter.
 */
#include "sim/peripherals/pwm.h"

#include <array>
#include <string>

#include "platform/soc/registers/pwm.h"
#include "sim/clock.h"
#include "sim/console.h"
#include "sim/core.h"
#include "sim/peripherals/clock_tree.h"
#include "sim/peripherals/pins.h"

namespace sim::pwm {
namespace {

using namespace soc::pwm;
using soc::Block;

struct Channel {
    uint32_t control = 0;
    uint32_t period = 0;
    Duration started_at{};

    /// A new duty replaces the old one at the end of the period in which it was written.
    uint32_t duty = 0;
    uint32_t old_duty = 0;
    Duration duty_from{};

    // The period must not be zero, as end_of_period() takes a remainder by it.
    bool is_counting() const { return (control & (kRun | kCounterReset)) == kRun && period != 0; }
    uint32_t present_duty() const { return now() < duty_from ? old_duty : duty; }
};

std::array<Channel, kChannelCount> channels;
uint32_t polarity = 0;

struct Led {
    unsigned channel;
    pins::Signal signal;
};

constexpr Led kLeds[] = {
    {0, {Block::HpGpio, 7, 10}},
    {2, {Block::HpGpio, 11, 10}},
    {3, {Block::HpGpio, 15, 10}},
};

const Channel& time_base_of(const Channel& channel) {
    return channel.control & kSharedTimeBase ? channels[0] : channel;
}

Duration end_of_period(const Channel& base) {
    // Taking the ticks as seconds and dividing by the frequency keeps this in whole numbers: 18000
    // ticks at 180 MHz make 100 us.
    const Duration period = Duration(std::chrono::seconds(base.period)) / core_frequency();
    // With a period of 100 us and a start 250 us ago, the present period is 50 us old, so it ends
    // 50 us from now.
    return now() + period - (now() - base.started_at) % period;
}

void write_duty(Channel& channel, uint32_t duty) {
    const Channel& base = time_base_of(channel);
    const bool waits = base.is_counting() && !(base.control & kImmediateDuty);
    // Must come before the next two lines, which overwrite what present_duty() reads. A second
    // write in the same period keeps the duty that is still showing and drops the one that was
    // waiting.
    channel.old_duty = channel.present_duty();
    channel.duty = duty;
    channel.duty_from = waits ? end_of_period(base) : now();
}

void write_control(Channel& channel, uint32_t control) {
    // A channel that is already counting keeps its start, so changing other control bits does not
    // shift its periods.
    if(!channel.is_counting()) channel.started_at = now();
    channel.control = control;
}

// The channel needs its own run bit as well as a counting time base, which may be that of channel
// 0.
bool is_driven(const Led& led) {
    const Channel& channel = channels[led.channel];
    return clock_tree::is_clocked(Block::Pwm) && polarity & kHighSideActiveHigh &&
           channel.control & kRun && time_base_of(channel).is_counting() &&
           pins::is_connected(led.signal);
}

Reply show_led(Arguments& arguments) {
    if(!arguments.done()) return Reply::usage();

    bool any_driven = false;
    std::string duties;
    for(const Led& led : kLeds) {
        any_driven |= is_driven(led);
        if(!duties.empty()) duties += ' ';
        // A light that is not driven shows as 0 beside one that is, as in "500 0 0". The answer is
        // "off" only if none is driven, so a driven light with a duty of 0 still gives numbers.
        duties += to_decimal(is_driven(led) ? channels[led.channel].present_duty() : 0);
    }
    return Reply::ok(any_driven ? duties : "off");
}

const Command kLed("led", show_led);

} // namespace

uint32_t read(soc::Register reg) {
    return reg.id() == kControl.id() ? channels.at(reg.index()).control : 0;
}

void write(soc::Register reg, uint32_t value) {
    Channel& channel = channels.at(reg.index());
    switch(reg.id()) {
    case kPolarity.id():
        polarity = value;
        break;
    case kPeriod.id():
        channel.period = static_cast<uint16_t>(value);
        break;
    case kDuty.id():
        return write_duty(channel, static_cast<uint16_t>(value));
    case kControl.id():
        return write_control(channel, value);
    }
}

} // namespace sim::pwm
