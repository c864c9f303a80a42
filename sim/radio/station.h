/// The radio processor's association with an access point. It reports each step as an event.
#pragma once

#include "sim/clock.h"
#include "sim/radio/access_points.h"

namespace sim::radio::station {

inline constexpr Status kNoAccessPoint = 0x10003;
inline constexpr Status kRefused = 0x10008;
inline constexpr Status kNoPassphrase = 0x10028;

/// When an access point counts as lost, and how the station then tries to get back.
struct RejoinPolicy {
    uint32_t missed_beacons = 40;
    uint32_t attempts = 0;
    Duration interval{};
};

Status set_rejoin_policy(const RejoinPolicy& policy);

/// Refused while associated. It ends any attempt to get back to an earlier network.
Status join(std::string_view ssid, uint16_t security, std::string_view passphrase);

/// Refused when there is neither an association nor an attempt to get one back.
Status leave();

/// The access point as of its last beacon, or null while the station is not associated.
const AccessPoint* association();

/// Whether frames get through. They stop before the station has noticed a loss.
bool in_contact();

} // namespace sim::radio::station
