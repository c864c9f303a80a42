/*
 * Keeps transmitting and receiving apart: a flag stands for the one, a running report timer for
 * the other, and each start is refused while the other is active. Receiving posts a report every
 * interval until it is stopped. Commands that the mode allows are recorded for the laboratory
 * before their parameters are checked, so a bad channel shows up there too.
 */
#include "sim/radio/wifi_test.h"

#include "sim/clock.h"
#include "sim/failure.h"
#include "sim/radio/instruments.h"

namespace sim::radio::wifi_test {
namespace {

constexpr uint16_t kLastChannel = 14;
constexpr uint16_t kLastMode = 4;

constexpr std::chrono::seconds kReportInterval{1};
constexpr uint32_t kReportEvent = 0x20004;

bool transmitting = false;
std::optional<uint16_t> last_channel;
PacketCounter counter;

void report();
Timer report_timer{report};

void report() {
    // Restarted on each report, since a running timer is also what marks the receiver as active.
    report_timer.start(kReportInterval);
    // Taken even if the report then fails, so those packets do not turn up in the next one.
    const auto [good, bad, rssi_dbm] = counter.take();
    if(const std::optional status = take_failure("rx_report")) {
        post_record(Source::Wifi, kReportEvent | kFailureMark, *status);
    } else {
        post_record(Source::Wifi, kReportEvent,
                    Report{good, bad, static_cast<uint16_t>(-rssi_dbm)});
    }
}

bool is_channel(uint16_t channel) {
    return channel >= 1 && channel <= kLastChannel;
}

void on_shutdown() {
    transmitting = false;
    last_channel.reset();
    report_timer.stop();
}

const PowerHook kPowerHook{nullptr, on_shutdown};

} // namespace

Status transmit(const Transmission& transmission) {
    if(!mode().transmit_test || report_timer.running()) return kWrongState;
    record_action("wifi_tx", {{"channel", transmission.channel},
                              {"power", transmission.power},
                              {"rate", transmission.rate},
                              {"length", transmission.length},
                              {"mode", transmission.mode}});
    // A refusal here leaves an earlier transmission and its channel as they were.
    if(!is_channel(transmission.channel) || transmission.mode > kLastMode) return kBadParameter;

    transmitting = true;
    last_channel = transmission.channel;
    return kOk;
}

Status stop_transmitting() {
    if(!mode().transmit_test) return kWrongState;
    record_action("wifi_tx_stop");
    transmitting = false;
    return kOk;
}

Status receive(uint16_t channel) {
    if(!mode().transmit_test || transmitting) return kWrongState;
    record_action("wifi_rx", {{"channel", channel}});
    if(!is_channel(channel)) return kBadParameter;

    // Throws away what arrived before, so that the first report covers only its own interval.
    counter.take();
    report_timer.start(kReportInterval);
    return kOk;
}

Status stop_receiving() {
    if(!mode().transmit_test) return kWrongState;
    record_action("wifi_rx_stop");
    report_timer.stop();
    return kOk;
}

std::optional<uint16_t> finished_channel() {
    // Also empty if this boot has not transmitted yet.
    return transmitting ? std::nullopt : last_channel;
}

} // namespace sim::radio::wifi_test
