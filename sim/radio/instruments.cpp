/*
 * Turns two packet rates, set from the console, into counts worked out from the clock, so no
 * packet is ever stored. A PacketCounter remembers the totals it has seen and reports the
 * difference. In the other direction, record_action writes what the radio was told to do as a
 * console event.
 */
#include "sim/radio/instruments.h"

#include <algorithm>
#include <utility>

#include "sim/clock.h"
#include "sim/console.h"
#include "sim/radio/processor.h"

namespace sim::radio {
namespace {

/// Packets that come at a steady rate.
class Stream {
public:
    void set_rate(int64_t per_second) {
        // The total must be taken before the start time and rate change, as it still counts at the
        // old rate.
        earlier_ = total();
        since_ = now();
        per_second_ = per_second;
    }

    int64_t total() const {
        // At 250 a second, 1500 ms give 1500 * 250 / 1000 = 375. Fractions of a packet are rounded
        // down.
        return earlier_ + (now() - since_) / std::chrono::milliseconds{1} * per_second_ / 1000;
    }

private:
    int64_t earlier_ = 0;
    Duration since_{};
    int64_t per_second_ = 0;
};

Stream good_packets;
Stream bad_packets;
int8_t level_dbm = 0;

uint16_t take_new(const Stream& stream, int64_t& seen) {
    const int64_t total = stream.total();
    // Any excess is dropped, not carried over: of 70000 new packets 65535 are reported, yet seen
    // moves on by all 70000.
    return static_cast<uint16_t>(std::min<int64_t>(total - std::exchange(seen, total), UINT16_MAX));
}

Reply generator(Arguments& arguments) {
    const std::optional good = arguments.number(0, UINT16_MAX);
    const std::optional bad = arguments.number(0, UINT16_MAX);
    const std::optional rssi = arguments.number(INT8_MIN, 0);
    if(!good || !bad || !rssi || !arguments.done()) return Reply::usage();

    good_packets.set_rate(*good);
    bad_packets.set_rate(*bad);
    level_dbm = static_cast<int8_t>(*rssi);
    return Reply::ok();
}

Reply describe_mode(Arguments& arguments) {
    if(!arguments.done()) return Reply::usage();
    if(!is_up()) return Reply::ok("off");

    std::string words = "on";
    if(mode().station) words += " station";
    if(mode().transmit_test) words += " test";
    if(mode().bluetooth) words += " bluetooth";
    return Reply::ok(words);
}

const Command kGeneratorCommand{"generator GOOD BAD RSSI", generator};
const Command kRadioCommand{"radio", describe_mode};

} // namespace

Reception PacketCounter::take() {
    const uint16_t good = take_new(good_packets, good_);
    const uint16_t bad = take_new(bad_packets, bad_);
    return {good, bad, good || bad ? level_dbm : int8_t{0}};
}

void record_action(std::string_view action, std::initializer_list<Parameter> parameters) {
    std::string text = "lab ";
    text += action;
    for(const auto& [name, value] : parameters) {
        text.append(" ").append(name).append("=").append(to_decimal(value));
    }
    emit(text);
}

} // namespace sim::radio
