/// The Wi-Fi side in the transmit-test mode. It either transmits or receives, and in any other
/// boot mode refuses both.
#pragma once

#include "sim/radio/processor.h"

namespace sim::radio::wifi_test {

struct Transmission {
    uint16_t channel;
    uint16_t power;
    uint16_t rate;
    uint16_t length;
    uint16_t mode;
};

/// The data of the event that a receiver posts every second.
struct Report {
    uint16_t good;
    uint16_t bad;
    uint16_t negated_rssi_dbm;
};

Status transmit(const Transmission& transmission);
Status stop_transmitting();

Status receive(uint16_t channel);
Status stop_receiving();

/// The channel of this boot's last transmission, once that has been stopped.
std::optional<uint16_t> finished_channel();

} // namespace sim::radio::wifi_test
