/*
 * Runs the simulated radio's laboratory tests through two sets of calls, the direct test mode and
 * the PER test. Both lead to the same `test::transmit`, `test::receive` and `test::stop`, and both
 * fetch their results with `test::take_counts`; they differ in how they number the PHY and in how
 * much they report. The calls go through `radio::command`, not the Bluetooth variant used for
 * connections.
 */
#include "platform/radio/rsi_ble_test.h"

#include <bit>

#include "platform/radio/driver.h"
#include "sim/radio/bluetooth_test.h"

namespace test = sim::radio::bluetooth_test;

namespace {

/// A PER request has one bit for each PHY. Anything else becomes 0, which is no PHY.
test::Tuning tuning_of(uint8_t channel, const RsiPerLink& link) {
    // The width of a single bit is its position counted from one, which turns the PER values 1, 2,
    // 4 and 8 into the PHY numbers 1, 2, 3 and 4 of the direct test mode. A value with several
    // bits, such as 3, or with none gives 0.
    const auto phy = std::has_single_bit(link.phy_rate) ? std::bit_width(link.phy_rate) : 0;
    return {channel, static_cast<uint8_t>(phy)};
}

} // namespace

sl_status_t rsi_ble_tx_test_mode(uint8_t channel, uint8_t phy, uint8_t length,
                                 uint8_t payload_type) {
    return radio::command(__func__, [&] {
        // Power, mode and hopping are not named, so they keep their defaults. Only the PER test
        // sets them.
        return test::transmit({channel, phy}, {.length = length, .payload = payload_type});
    });
}

sl_status_t rsi_ble_rx_test_mode(uint8_t channel, uint8_t phy, uint8_t modulation) {
    if(modulation != 0) return kSlStatusNotSupported;
    return radio::command(__func__, [&] { return test::receive({channel, phy}); });
}

sl_status_t rsi_ble_end_test_mode(uint16_t* packet_count) {
    if(!packet_count) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        // The counts are taken first and the test is stopped after that. Without counts
        // `packet_count` is left unchanged, and the caller learns the outcome from the status of
        // `stop`.
        const std::optional counts = test::take_counts();
        if(counts) *packet_count = counts->received.good;
        return test::stop();
    });
}

sl_status_t rsi_ble_per_transmit(const RsiPerTransmit* request) {
    if(!request || request->cmd_ix != kRsiPerTransmitCommand) return kSlStatusInvalidParameter;
    if(request->inter_pkt_gap != 0 || request->num_pkts != 0) return kSlStatusNotSupported;
    return radio::command(__func__, [&] {
        // A request to stop must still pass the checks above, command byte included, but its link
        // and packet fields are not read.
        if(!request->transmit_enable) return test::stop();
        return test::transmit(tuning_of(request->link.tx_chnl_num, request->link),
                              {.length = request->pkt_len,
                               .payload = request->payload_type,
                               .power = request->tx_power,
                               .mode = request->transmit_mode,
                               .hopping = request->link.freq_hop_en});
    });
}

sl_status_t rsi_ble_per_receive(const RsiPerReceive* request) {
    if(!request || request->cmd_ix != kRsiPerReceiveCommand) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        if(!request->receive_enable) return test::stop();
        // The link names a channel for each direction. This end takes `rx_chnl_num`, where the
        // transmitter takes `tx_chnl_num`.
        return test::receive(tuning_of(request->link.rx_chnl_num, request->link));
    });
}

sl_status_t rsi_bt_per_stats(uint8_t command, RsiPerStatistics* statistics) {
    if(command != kRsiPerStatisticsCommand || !statistics) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        // Each reading covers only the time since the last one, so a caller who wants totals must
        // add them up: 100 good packets and then 40 more read as 100 and 40.
        const std::optional counts = test::take_counts();
        // Without counts the caller's structure stays as it was. Otherwise it is replaced whole,
        // and the counters not named below become 0.
        if(!counts) return sim::radio::kWrongState;
        *statistics = {.crc_fail_cnt = counts->received.bad,
                       .crc_pass_cnt = counts->received.good,
                       .tx_dones = counts->sent,
                       .rssi = counts->received.rssi_dbm};
        return kSlStatusOk;
    });
}
