/*
 * Carries out the `ap` command on one list of networks and decides which stations they let in. The
 * name is the key: adding a known name updates its entry, so no name occurs twice. Lookups hand
 * out pointers and spans into the list itself, which is why a later command can invalidate them.
 */
#include "sim/radio/access_points.h"

#include <algorithm>
#include <vector>

#include "sim/console.h"

namespace sim::radio {
namespace {

/// The radio's field for a name. The standard allows 32 bytes, but a beacon can claim more, and the
/// radio keeps what fits.
constexpr size_t kMaxSsidLength = 34;
constexpr size_t kMaxPassphraseLength = 64;
// These three channels do not overlap in the 2.4 GHz band.
constexpr std::array<uint8_t, 3> kChannels = {1, 6, 11};

// One bit each, so that the protocols two sides have in common are a plain AND.
enum Protocol : uint8_t {
    kOpen = 1 << 0,
    kWep = 1 << 1,
    kWpa = 1 << 2,
    kWpa2 = 1 << 3,
    kWpa3 = 1 << 4,
};

/// The protocols that a security value allows. The enterprise ones need more than a passphrase, so
/// for our station they allow none.
uint8_t protocols(uint16_t security) {
    constexpr std::array<uint8_t, 9> kBySecurity = {
        kOpen, kWpa, kWpa2, kWep, 0, 0, kWpa | kWpa2, kWpa3, kWpa2 | kWpa3,
    };
    // A value past the end of the table allows nothing, just like the enterprise ones.
    return security < kBySecurity.size() ? kBySecurity[security] : 0;
}

std::vector<AccessPoint> present;

/// Each new access point takes its address and its channel from this count.
uint16_t installed = 0;

// A known name keeps its address and channel. The channel uses the count before the increment and
// the address the count after it: the first network gets channel 1 and ends in 00 01, the fourth
// gets channel 1 again and ends in 00 04. Removal does not lower the count, so a network added
// again under its old name gets a new address.
AccessPoint& find_or_install(std::string_view ssid) {
    const auto found = std::ranges::find(present, ssid, &AccessPoint::ssid);
    if(found != present.end()) return *found;

    AccessPoint& point = present.emplace_back();
    point.ssid = ssid;
    point.channel = kChannels[installed++ % kChannels.size()];
    point.bssid = {
        0x02,
        0x41,
        0x50,
        0x00,
        static_cast<uint8_t>(installed >> 8),
        static_cast<uint8_t>(installed),
    };
    return point;
}

Reply add_access_point(std::string_view ssid, Arguments& arguments) {
    const std::optional security = arguments.number(0, UINT8_MAX);
    const std::optional rssi = arguments.number(INT8_MIN, 0);
    const std::string_view passphrase = arguments.word().value_or("");
    // Everything is checked before the list is touched, so a refused command changes nothing. A
    // missing passphrase counts as an empty one.
    if(!security || !rssi || !arguments.done()) return Reply::usage();
    if(ssid.size() > kMaxSsidLength) return Reply::error("the name is too long");
    if(passphrase.size() > kMaxPassphraseLength) return Reply::error("the passphrase is too long");

    AccessPoint& point = find_or_install(ssid);
    // The ranges given to `number` above make both casts lossless.
    point.security = static_cast<uint8_t>(*security);
    point.rssi_dbm = static_cast<int8_t>(*rssi);
    point.passphrase = passphrase;
    return Reply::ok();
}

Reply remove_access_point(std::string_view ssid) {
    const auto removed =
        std::erase_if(present, [&](const AccessPoint& point) { return point.ssid == ssid; });
    return removed ? Reply::ok() : Reply::error("no such access point");
}

Reply ap(Arguments& arguments) {
    const std::optional verb = arguments.word();
    const std::optional ssid = arguments.word();
    if(ssid && verb == "add") return add_access_point(*ssid, arguments);
    if(ssid && verb == "remove" && arguments.done()) return remove_access_point(*ssid);
    return Reply::usage();
}

const Command kApCommand{"ap add SSID MODE RSSI [PASSPHRASE] | ap remove SSID", ap};

} // namespace

bool AccessPoint::accepts(uint16_t offered_security, std::string_view offered_passphrase) const {
    const uint8_t shared = protocols(security) & protocols(offered_security);
    // If open is all they share, no passphrase is needed. For example, security 6 (WPA or WPA2)
    // and an offer of 8 (WPA2 or WPA3) share WPA2, so the passphrases must match. With nothing
    // shared, even equal passphrases do not help.
    return shared == kOpen || (shared != 0 && offered_passphrase == passphrase);
}

std::span<const AccessPoint> access_points() {
    return present;
}

const AccessPoint* find_access_point(std::string_view ssid) {
    const auto found = std::ranges::find(present, ssid, &AccessPoint::ssid);
    return found == present.end() ? nullptr : &*found;
}

} // namespace sim::radio
