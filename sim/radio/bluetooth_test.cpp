/*
 * Runs one Bluetooth test at a time, tracked in `activity`. transmit and receive leave Idle, stop
 * returns to it, and take_counts reports progress in between. Sent packets are not simulated
 * singly but worked out from the time that has passed, while received ones come from the packet
 * counter.
 */
#include "sim/radio/bluetooth_test.h"

#include <algorithm>

#include "sim/clock.h"

namespace sim::radio::bluetooth_test {
namespace {

using std::chrono::microseconds;

constexpr uint8_t kLastChannel = 39;
constexpr uint8_t kLastPayload = 7;
constexpr uint16_t kMaxLength = 255;

struct Phy {
    /// The time of everything in a packet but its payload.
    microseconds framing;
    microseconds per_byte;
};

// Indexed by phy - 1. A byte takes 8 microseconds at 1 Mbit/s and 64 at 125 kbit/s.
constexpr std::array<Phy, 4> kPhys = {{
    {microseconds{80}, microseconds{8}},
    {microseconds{44}, microseconds{4}},
    {microseconds{720}, microseconds{64}},
    {microseconds{462}, microseconds{16}},
}};

enum class Activity : uint8_t {
    Idle,
    Packets,
    // An unbroken signal has no packets, so its sent count stays zero.
    Unbroken,
    Receiving,
};

Activity activity = Activity::Idle;
Duration packet_interval{};
// Packets up to this moment have been reported. This and the interval have meaning just while
// packets are being sent.
Duration counted_until{};
PacketCounter counter;

const PowerHook kPowerHook{nullptr, [] { activity = Activity::Idle; }};

bool can_start() {
    return mode().bluetooth && activity == Activity::Idle;
}

bool is_valid(Tuning tuning) {
    // A phy of 0 must fail here, as transmit indexes the table with phy - 1.
    return tuning.channel <= kLastChannel && tuning.phy >= 1 && tuning.phy <= kPhys.size();
}

/// A test packet and the pause after it take a whole number of slots.
Duration interval_of(const Phy& phy, uint16_t length) {
    constexpr microseconds kSlot{625};
    constexpr microseconds kLeastPause{249};
    const microseconds needed = phy.framing + length * phy.per_byte + kLeastPause;
    // Rounds up to whole slots. At 1 Mbit/s, 37 bytes need 80 + 296 + 249 = 625 microseconds,
    // exactly one slot, and 38 bytes need 633 and so take two.
    return (needed + kSlot - microseconds{1}) / kSlot * kSlot;
}

uint16_t take_sent() {
    const int64_t sent = (now() - counted_until) / packet_interval;
    // Advances by whole intervals and not to now(), so the unfinished part counts next time. With
    // an interval of 625 microseconds, a call after 1500 reports 2 packets and carries 250 over.
    counted_until += sent * packet_interval;
    // A larger count stops at 65535 and does not wrap.
    return static_cast<uint16_t>(std::min<int64_t>(sent, UINT16_MAX));
}

} // namespace

Status transmit(Tuning tuning, const Signal& signal) {
    if(!can_start()) return kWrongState;
    // Recorded before the parameters are checked, so a test refused for bad parameters still shows
    // up, unlike one refused for its state.
    record_action("ble_tx", {{"channel", tuning.channel},
                             {"phy", tuning.phy},
                             {"length", signal.length},
                             {"payload", signal.payload},
                             {"power", signal.power},
                             {"mode", signal.mode},
                             {"hopping", signal.hopping}});
    if(!is_valid(tuning) || signal.length > kMaxLength || signal.payload > kLastPayload) {
        return kBadParameter;
    }

    activity = signal.mode == 0 ? Activity::Packets : Activity::Unbroken;
    packet_interval = interval_of(kPhys[tuning.phy - 1], signal.length);
    counted_until = now();
    return kOk;
}

Status receive(Tuning tuning) {
    if(!can_start()) return kWrongState;
    record_action("ble_rx", {{"channel", tuning.channel}, {"phy", tuning.phy}});
    if(!is_valid(tuning)) return kBadParameter;

    activity = Activity::Receiving;
    // Discards what was counted earlier, so that the first report covers this test alone.
    counter.take();
    return kOk;
}

Status stop() {
    if(activity == Activity::Idle) return kWrongState;
    record_action("ble_stop");
    activity = Activity::Idle;
    return kOk;
}

std::optional<Counts> take_counts() {
    if(activity == Activity::Idle) return std::nullopt;
    Counts counts = {};
    if(activity == Activity::Packets) counts.sent = take_sent();
    if(activity == Activity::Receiving) counts.received = counter.take();
    return counts;
}

} // namespace sim::radio::bluetooth_test
