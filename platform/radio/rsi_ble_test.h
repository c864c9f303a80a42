/// The Bluetooth radio in the laboratory: the standard's direct test mode, and the radio's own
/// packet-error-rate (PER) test. One test runs at a time.
#pragma once

#include <array>
#include <cstdint>

#include "platform/radio/sl_status.h"

/// Channels run from 0 to 39. The PHY is 1 for 1 Mbit/s, 2 for 2 Mbit/s, 3 for 125 kbit/s and 4
/// for 500 kbit/s.
sl_status_t rsi_ble_tx_test_mode(uint8_t channel, uint8_t phy, uint8_t length,
                                 uint8_t payload_type);

/// Only the standard modulation index, 0, is on offer.
sl_status_t rsi_ble_rx_test_mode(uint8_t channel, uint8_t phy, uint8_t modulation);

/// Stores how many packets have been received, which is none in a transmitter test.
sl_status_t rsi_ble_end_test_mode(uint16_t* packet_count);

/// The first byte of each PER request says which one it is.
inline constexpr uint8_t kRsiPerStatisticsCommand = 0x08;
inline constexpr uint8_t kRsiPerTransmitCommand = 0x13;
inline constexpr uint8_t kRsiPerReceiveCommand = 0x14;

/// The highest power that the region allows.
inline constexpr uint8_t kRsiMaxPower = 127;

enum RsiPerTransmitMode : uint8_t {
    kRsiPerBurst = 0,
    kRsiPerContinuous = 1,
    kRsiPerCarrier = 2,
};

/// What the two ends of a PER test must agree on.
struct [[gnu::packed]] RsiPerLink {
    uint32_t access_addr;
    /// 1 for 1 Mbit/s, 2 for 2 Mbit/s, 4 for 125 kbit/s and 8 for 500 kbit/s.
    uint8_t phy_rate;
    uint8_t rx_chnl_num;
    uint8_t tx_chnl_num;
    uint8_t scrambler_seed;
    uint8_t le_chnl_type;
    uint8_t freq_hop_en;
    uint8_t ant_sel;
    uint8_t pll_mode;
    uint8_t rf_type;
    uint8_t rf_chain;
};

struct [[gnu::packed]] RsiPerTransmit {
    uint8_t cmd_ix;
    uint8_t transmit_enable;
    RsiPerLink link;
    uint16_t pkt_len;
    uint8_t payload_type;
    /// From 1 to 10 dBm, or kRsiMaxPower.
    uint8_t tx_power;
    /// A RsiPerTransmitMode.
    uint8_t transmit_mode;
    /// A gap of its own and a limit on the packets are not on offer, so these must be 0.
    uint8_t inter_pkt_gap;
    uint32_t num_pkts;
};
static_assert(sizeof(RsiPerTransmit) == 26);

struct [[gnu::packed]] RsiPerReceive {
    uint8_t cmd_ix;
    uint8_t receive_enable;
    RsiPerLink link;
    uint8_t ext_data_len_indication;
    uint8_t loop_back_mode;
    uint8_t duty_cycling_en;
};
static_assert(sizeof(RsiPerReceive) == 19);

/// The counts are those since the previous request, or since the start of the test.
struct RsiPerStatistics {
    uint16_t crc_fail_cnt;
    uint16_t crc_pass_cnt;
    uint16_t tx_abort_cnt;
    uint16_t rx_drop_cnt;
    uint16_t rx_cca_idle_cnt;
    uint16_t rx_start_idle_cnt;
    uint16_t rx_abrt_cnt;
    uint16_t tx_dones;
    int8_t rssi;
    uint16_t id_pkts_rcvd;
    std::array<uint16_t, 5> reserved;
};
static_assert(sizeof(RsiPerStatistics) == 30);

/// These start a test, or stop it if the request's enable field is 0.
sl_status_t rsi_ble_per_transmit(const RsiPerTransmit* request);
sl_status_t rsi_ble_per_receive(const RsiPerReceive* request);

sl_status_t rsi_bt_per_stats(uint8_t command, RsiPerStatistics* statistics);
