/*
 * Turns the `turn` command into single steps of a 16-bit position, and a repeating timer into
 * windows in which those steps are counted. Steps and window ends set bits in `status`, which stay
 * until the firmware clears them. The interrupt line is worked out again from `status` and
 * `unmasked` after a turn, a window's end or a register write.
 */
#include "sim/peripherals/encoder.h"

#include <algorithm>
#include <cstdlib>

#include "platform/soc/registers/irq.h"
#include "platform/soc/registers/qei.h"
#include "sim/clock.h"
#include "sim/console.h"
#include "sim/core.h"
#include "sim/peripherals/clock_tree.h"
#include "sim/peripherals/pins.h"

namespace sim::encoder {
namespace {

using namespace soc::qei;
using soc::Block;

/// Each phase comes in on a ULP pad and goes on through an internal HP pin.
constexpr pins::Signal kPhases[] = {
    {Block::UlpGpio, 9, 6},
    {Block::HpGpio, 73, 3},
    {Block::UlpGpio, 10, 6},
    {Block::HpGpio, 74, 3},
};

uint32_t control = 0;
uint16_t position = 0;
uint16_t position_match = 0;
std::chrono::microseconds window{};
uint32_t velocity_compare = 0;
uint32_t steps_in_window = 0;
uint32_t status = 0;
uint32_t unmasked = 0;

void update_interrupt() {
    set_interrupt(soc::irq::kQei, (status & unmasked) != 0);
}

// Declared ahead because the timer needs it as its callback, while its body restarts that same
// timer.
void end_window();
Timer window_timer(end_window);

void start_window() {
    steps_in_window = 0;
    window_timer.start(window);
}

void end_window() {
    // Without a clock the window passes unnoticed, but the timer goes on, so measuring resumes
    // once the gate is open again.
    if(clock_tree::is_clocked(Block::Qei)) {
        // The comparison is strict: with a threshold of 5, 4 steps set the flag and 5 do not.
        status |= kWindowEnded | (steps_in_window < velocity_compare ? kVelocityBelow : 0);
        update_interrupt();
    }
    start_window();
}

void write_control(uint32_t value) {
    control = value;
    // A window of zero length would end again and again without time passing, so the timer stays
    // off. Writing the window register starts nothing by itself: the length must be there before
    // this control write, and a later one counts from the next window.
    if(!(control & kMeasureVelocity) || window.count() == 0) {
        window_timer.stop();
    } else if(!window_timer.running()) {
        start_window();
    }
}

void step(bool up) {
    // The wrap must be tested before the position changes. Up from 65535 leads to 0 and down from
    // 0 to 65535, and both set the flag.
    if(position == (up ? UINT16_MAX : 0)) status |= kPositionReset;
    position += up ? 1 : -1;
    if(position == position_match) status |= kPositionMatched;
    ++steps_in_window;
}

Reply turn(Arguments& arguments) {
    const std::optional counts = arguments.number(INT16_MIN, INT16_MAX);
    if(!counts || !arguments.done()) return Reply::usage();

    // Unless the block is clocked and all four pins carry their phases, the movement is lost,
    // though the command still succeeds.
    if(clock_tree::is_clocked(Block::Qei) && std::ranges::all_of(kPhases, pins::is_connected)) {
        for(int64_t left = std::abs(*counts); left > 0; --left) {
            // Going step by step catches a match or a wrap in the middle of a turn, not just at
            // its end.
            step(*counts > 0);
        }
        update_interrupt();
    }
    return Reply::ok();
}

const Command kTurn("turn N", turn);

} // namespace

uint32_t read(soc::Register reg) {
    switch(reg.id()) {
    case kControl.id():
        return control;
    case kPosition.id():
        return position;
    case kStatus.id():
        return status;
    default:
        return 0;
    }
}

void write(soc::Register reg, uint32_t value) {
    switch(reg.id()) {
    case kControl.id():
        write_control(value);
        break;
    case kPosition.id():
        position = static_cast<uint16_t>(value);
        break;
    case kPositionMatch.id():
        position_match = static_cast<uint16_t>(value);
        break;
    case kWindowMicroseconds.id():
        window = std::chrono::microseconds(value);
        break;
    case kVelocityCompare.id():
        velocity_compare = value;
        break;
    case kStatus.id():
        status &= ~value;
        break;
    case kMask.id():
        // The two mask registers work in opposite directions: a one written here turns a source
        // off, and a one written to kUnmask turns it on.
        unmasked &= ~value;
        break;
    case kUnmask.id():
        unmasked |= value;
        break;
    }
    update_interrupt();
}

} // namespace sim::encoder
