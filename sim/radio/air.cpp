#include "sim/radio/air.h"

#include <algorithm>
#include <list>

#include "sim/console.h"
#include "sim/radio/mailbox.h"
#include "sim/radio/station.h"

namespace sim::radio::air {
namespace {

/// The medium carries 40 Mbit/s, and each frame also waits for its turn and its acknowledgement.
constexpr std::chrono::nanoseconds kTimePerByte{200};
constexpr std::chrono::microseconds kTimePerFrame{150};

/// What the access point keeps for a station that is slow to take its frames.
constexpr size_t kMaxWaitingFrames = 1024;

struct Frame {
    Duration arrival;
    Bytes bytes;
    /// Handed on whether or not the station is associated.
    bool stray = false;
};

std::list<Frame> incoming;
Timer arrival_timer{[] { signal(kFrameWaiting); }};

const PowerHook kPowerHook{nullptr, [] { incoming.clear(); }};

void deliver(Bytes bytes, bool stray) {
    const Duration start = incoming.empty() ? now() : std::max(now(), incoming.back().arrival);
    const Duration arrival = start + kTimePerFrame + kTimePerByte * std::ssize(bytes);
    if(incoming.empty()) arrival_timer.start_at(arrival);
    incoming.push_back({arrival, std::move(bytes), stray});
}

/// A stray frame is one that a radio that is up may hand on before it has joined a network, and so
/// before the firmware has an interface for it.
Reply arrive(Arguments& arguments, bool stray) {
    std::optional bytes = arguments.hex();
    if(!bytes || !arguments.done()) return Reply::usage();

    // What cannot get through is lost without a word, as it would be.
    const bool heard = stray ? mode().station : station::in_contact();
    const bool fits = bytes->size() <= kMaxFrameSize && incoming.size() < kMaxWaitingFrames;
    if(fits && heard) deliver(*std::move(bytes), stray);
    return Reply::ok();
}

const Command kAirCommand{"air HEX", [](Arguments& arguments) { return arrive(arguments, false); }};
const Command kStrayCommand{"stray HEX",
                            [](Arguments& arguments) { return arrive(arguments, true); }};

} // namespace

Status send(std::span<const uint8_t> frame) {
    if(frame.size() < kHeaderSize || frame.size() > kMaxFrameSize) return kBadParameter;
    if(!station::association()) return kWrongState;
    if(station::in_contact()) emit("air", frame);
    return kOk;
}

std::optional<size_t> receive(std::span<uint8_t, kMaxFrameSize> buffer) {
    if(!station::association()) {
        std::erase_if(incoming, [](const Frame& frame) { return !frame.stray; });
    }
    if(incoming.empty()) return std::nullopt;
    if(incoming.front().arrival > now()) {
        arrival_timer.start_at(incoming.front().arrival);
        return std::nullopt;
    }

    const Bytes bytes = std::move(incoming.front().bytes);
    incoming.pop_front();
    std::ranges::copy(bytes, buffer.begin());
    return bytes.size();
}

} // namespace sim::radio::air
