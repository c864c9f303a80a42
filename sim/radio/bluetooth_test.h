/// The Bluetooth side as a test transmitter or receiver. A test is refused while another runs, and
/// in a boot mode without Bluetooth.
#pragma once

#include "sim/radio/instruments.h"
#include "sim/radio/processor.h"

namespace sim::radio::bluetooth_test {

struct Tuning {
    uint8_t channel;
    /// 1 to 4 for 1 Mbit/s, 2 Mbit/s, 125 kbit/s and 500 kbit/s.
    uint8_t phy;
};

struct Signal {
    uint16_t length;
    uint8_t payload;
    uint8_t power = 127;
    /// Only mode 0 sends packets; the others send without a break.
    uint8_t mode = 0;
    uint8_t hopping = 0;
};

struct Counts {
    uint16_t sent;
    Reception received;
};

Status transmit(Tuning tuning, const Signal& signal);
Status receive(Tuning tuning);

/// Refused when no test runs.
Status stop();

/// The packets since the previous call or the start of the test, if one runs.
std::optional<Counts> take_counts();

} // namespace sim::radio::bluetooth_test
