/// The access points within reach, which the `ap` command adds and removes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sim/radio/processor.h"

namespace sim::radio {

struct AccessPoint {
    std::string ssid;
    /// The radio's security value. An access point may announce one that nobody knows.
    uint8_t security;
    int8_t rssi_dbm;
    std::string passphrase;
    Address bssid;
    uint8_t channel;

    /// Whether it lets in a station that comes with these.
    bool accepts(uint16_t offered_security, std::string_view offered_passphrase) const;
};

std::span<const AccessPoint> access_points();

/// Null if there is none of that name. The pointer is good until the next `ap` command.
const AccessPoint* find_access_point(std::string_view ssid);

} // namespace sim::radio
