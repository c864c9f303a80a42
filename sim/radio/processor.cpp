/*
 * Holds the boot mode, the event queue and the pending signals through which the processor reaches
 * its driver. Posting an event queues it and raises the interrupt; the driver then collects the
 * signals and takes the events one by one. Booting and shutting down set the mode first and then
 * run the registered hooks, which therefore see the new one.
 */
#include "sim/radio/processor.h"

#include <algorithm>
#include <list>
#include <utility>

#include "sim/board.h"
#include "sim/console.h"
#include "sim/core.h"
#include "sim/radio/mailbox.h"

namespace sim::radio {
namespace {

struct Event {
    Source source;
    uint32_t code;
    Bytes data;
};

std::optional<Mode> running;
std::list<Event> events;
uint8_t signals = 0;
Timer command_timer{[] { signal(kCommandDone); }};

// Must be null before any hook is constructed, in whatever order the files initialise, hence
// constinit.
constinit const PowerHook* hooks = nullptr;

} // namespace

Mode mode() {
    return running.value_or(Mode{});
}

bool is_up() {
    return running.has_value();
}

void switch_wifi_off() {
    // The processor stays up, even with nothing left switched on, and no hook runs.
    if(running) running = Mode{.bluetooth = running->bluetooth};
}

PowerHook::PowerHook(void (*on_boot)(), void (*on_shutdown)())
    : on_boot_(on_boot), on_shutdown_(on_shutdown), next_(std::exchange(hooks, this)) {}

void boot(Mode new_mode) {
    running = new_mode;
    for(const PowerHook* hook = hooks; hook; hook = hook->next_) {
        if(hook->on_boot_) hook->on_boot_();
    }
}

void shut_down() {
    running.reset();
    events.clear();
    for(const PowerHook* hook = hooks; hook; hook = hook->next_) {
        if(hook->on_shutdown_) hook->on_shutdown_();
    }
}

void start_command(Duration duration) {
    command_timer.start(duration);
}

void signal(Signal reason) {
    // Signals of one kind merge until they are taken, so a single kEventWaiting can stand for
    // several events.
    signals |= reason;
    pulse_interrupt(kInterrupt);
}

uint8_t take_signals() {
    return std::exchange(signals, 0);
}

void post_event(Source source, uint32_t code, std::span<const uint8_t> data) {
    if(data.size() > kMaxEventSize) board::fail("a radio event is too long");
    if(!is_up()) return;
    events.push_back({source, code, {data.begin(), data.end()}});
    signal(kEventWaiting);
}

std::optional<EventHeader> take_event(std::span<uint8_t, kMaxEventSize> buffer) {
    if(events.empty()) return std::nullopt;
    const Event event = std::move(events.front());
    events.pop_front();
    std::ranges::copy(event.data, buffer.begin());
    return EventHeader{event.source, event.code, event.data.size()};
}

} // namespace sim::radio
