/// The radio processor as its driver sees it: a power switch, one command at a time, and an
/// interrupt that says what is waiting.
#pragma once

#include "sim/clock.h"
#include "sim/radio/processor.h"

namespace sim::radio {

inline constexpr uint8_t kInterrupt = 74;

void boot(Mode mode);
void shut_down();

/// Signals `kCommandDone` when `duration` has passed.
void start_command(Duration duration);

enum Signal : uint8_t {
    kCommandDone = 1 << 0,
    kEventWaiting = 1 << 1,
    kFrameWaiting = 1 << 2,
};

/// Raises the interrupt.
void signal(Signal reason);

/// The signals since the last call.
uint8_t take_signals();

struct EventHeader {
    Source source;
    uint32_t code;
    size_t size;
};

/// Moves the oldest event's data into `buffer`.
std::optional<EventHeader> take_event(std::span<uint8_t, kMaxEventSize> buffer);

} // namespace sim::radio
