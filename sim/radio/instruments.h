/// The laboratory's instruments around the radio: a generator that sends it packets, and a recorder
/// that shows what it is told to do.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace sim::radio {

/// Counts that would not fit stay at their maximum.
struct Reception {
    uint16_t good;
    uint16_t bad;
    /// Zero if nothing was received.
    int8_t rssi_dbm;
};

/// Counts the generator's packets as time passes.
class PacketCounter {
public:
    /// What has arrived since the previous call.
    Reception take();

private:
    int64_t good_ = 0;
    int64_t bad_ = 0;
};

struct Parameter {
    std::string_view name;
    int64_t value;
};

/// Sends the event `!lab ACTION NAME=VALUE...`.
void record_action(std::string_view action, std::initializer_list<Parameter> parameters = {});

} // namespace sim::radio
