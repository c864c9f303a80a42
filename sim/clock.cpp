/*
 * Keeps device time, which stands still until code on the processor's side lets it pass. `run_for`
 * sets the end of the run and resumes the processor; `advance` then moves from event to event,
 * firing timers from a sorted list, and hands control back to the console when the run ends.
 */
#include "sim/clock.h"

#include <algorithm>
#include <utility>

#include "sim/board.h"
#include "sim/console.h"
#include "sim/world.h"

namespace sim {
namespace {

Duration present{};
Duration asleep{};
Duration end_of_run{};
Timer* first_timer = nullptr; // The running timers, by deadline.

Reply run(Arguments& arguments) {
    const std::optional milliseconds = arguments.number(0, UINT32_MAX);
    if(!milliseconds || !arguments.done()) return Reply::usage();
    run_for(std::chrono::milliseconds(*milliseconds));
    return Reply::ok(to_decimal(present / std::chrono::milliseconds(1)));
}

Reply busy(Arguments& arguments) {
    if(!arguments.done()) return Reply::usage();
    return Reply::ok(to_decimal((present - asleep).count()));
}

const Command kRun("run MS", run);
const Command kBusy("busy", busy);

} // namespace

Duration now() {
    return present;
}

void Timer::start_at(Duration deadline) {
    stop();
    deadline_ = std::max(deadline, present);
    Timer** link = &first_timer;
    // Passing equal deadlines too puts this timer behind those started earlier.
    while(*link && (*link)->deadline_ <= deadline_) {
        link = &(*link)->next_;
    }
    next_ = std::exchange(*link, this);
    running_ = true;
}

void Timer::stop() {
    if(!std::exchange(running_, false)) return;
    Timer** link = &first_timer;
    // Needs no null check, since `running_` is true just while the timer is in the list.
    while(*link != this) {
        link = &(*link)->next_;
    }
    *link = next_;
}

Duration time_to_next_event() {
    return (first_timer ? std::min(first_timer->deadline(), end_of_run) : end_of_run) - present;
}

void advance(Duration duration) {
    const Duration target = present + duration;
    // From 10 with a duration of 10, a timer at 15 and a run end at 18, this fires at 15, pauses
    // at 18 and, after a long enough new run, ends at 20.
    while(time_to_next_event() <= target - present) {
        present += time_to_next_event();
        if(first_timer && first_timer->deadline_ == present) {
            Timer& timer = *first_timer;
            timer.stop();
            timer.callback_();
        } else {
            board::pause_processor();
        }
    }
    // A callback that itself lets time pass may have gone beyond `target`.
    present = std::max(present, target);
}

void sleep_to_next_event() {
    asleep += time_to_next_event();
    skip_to_next_event();
}

void run_for(Duration duration) {
    if(duration == Duration::zero()) return;
    end_of_run = present + duration;
    board::resume_processor();
}

void halt() {
    emit("halt");
    for(;;) {
        sleep_to_next_event();
    }
}

void cut_power() {
    emit("halt");
    for(;;) {
        // Bypasses `advance`, so unlike in `halt` no timer fires any more.
        asleep += end_of_run - present;
        present = end_of_run;
        board::pause_processor();
    }
}

} // namespace sim
