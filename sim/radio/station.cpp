/*
 * Keeps one association alive with two timers. While associated, the beacon timer checks at each
 * interval that the access point is still there and still accepts the credentials. After too many
 * misses the association is dropped, and the rejoin timer looks for the network again as often as
 * the policy allows. Each outcome is posted as a state and reason, and go_idle is the common way
 * back to rest.
 */
#include "sim/radio/station.h"

#include "sim/console.h"

namespace sim::radio::station {
namespace {

constexpr std::chrono::microseconds kBeaconInterval{102'400};
constexpr uint16_t kOpenSecurity = 0;

constexpr uint32_t kModuleStateEvent = 0x50004;

struct Report {
    uint8_t state;
    uint8_t reason;
};

constexpr Report kAssociated = {0x80, 0};
constexpr Report kNoResponse = {0x90, 1};
constexpr Report kNotFound = {0x90, 3};
constexpr Report kLeft = {0x90, 6};
constexpr Report kWrongKey = {0x90, 8};
constexpr Report kBeaconsLost = {0x90, 16};

// Kept after a loss, because rejoining and the beacon check both look the network up by them.
struct Credentials {
    std::string ssid;
    uint16_t security = kOpenSecurity;
    std::string passphrase;
};

RejoinPolicy rejoin_policy;
Credentials credentials;
std::optional<AccessPoint> associated;
uint32_t missed_beacons = 0;
uint32_t failed_attempts = 0;

void expect_beacon();
void try_to_rejoin();

Timer beacon_timer{expect_beacon};
Timer rejoin_timer{try_to_rejoin};

void send(Report report) {
    post_record(Source::Wifi, kModuleStateEvent, report);
}

void go_idle() {
    associated.reset();
    beacon_timer.stop();
    rejoin_timer.stop();
}

Status associate(const AccessPoint& point) {
    if(!point.accepts(credentials.security, credentials.passphrase)) {
        send(kWrongKey);
        return kRefused;
    }
    associated = point;
    missed_beacons = 0;
    beacon_timer.start(kBeaconInterval);
    send(kAssociated);
    return kOk;
}

// With two attempts, a loss is followed by kNoResponse twice, one interval apart, and then by
// kNotFound. With none, kNotFound comes at once.
void retry_or_give_up() {
    if(failed_attempts < rejoin_policy.attempts) {
        rejoin_timer.start(rejoin_policy.interval);
    } else {
        send(kNotFound);
    }
}

void expect_beacon() {
    if(in_contact()) {
        // Contact implies that the lookup succeeds. The copy is refreshed because the access
        // point's details may have changed.
        associated = *find_access_point(credentials.ssid);
        // Only misses in a row count. At the default of 40, a loss is noticed after 40 * 102.4 ms,
        // about 4.1 s.
        missed_beacons = 0;
    } else if(++missed_beacons >= rejoin_policy.missed_beacons) {
        // Has to come before the retry, since it would stop the rejoin timer as well.
        go_idle();
        send(kBeaconsLost);
        failed_attempts = 0;
        retry_or_give_up();
        return;
    }
    beacon_timer.start(kBeaconInterval);
}

// A refusal is final, since the same credentials would only be refused again.
void try_to_rejoin() {
    if(const AccessPoint* point = find_access_point(credentials.ssid)) {
        associate(*point);
        return;
    }
    send(kNoResponse);
    ++failed_attempts;
    retry_or_give_up();
}

const PowerHook kPowerHook{nullptr, [] {
                               go_idle();
                               rejoin_policy = {};
                           }};

// Posts any state and reason as if the radio had, without touching the association.
Reply report(Arguments& arguments) {
    const std::optional state = arguments.number(0, UINT8_MAX);
    const std::optional reason = arguments.number(0, UINT8_MAX);
    if(!state || !reason || !arguments.done()) return Reply::usage();
    send({static_cast<uint8_t>(*state), static_cast<uint8_t>(*reason)});
    return Reply::ok();
}

const Command kReportCommand{"report STATE REASON", report};

} // namespace

Status set_rejoin_policy(const RejoinPolicy& policy) {
    if(!mode().station) return kWrongState;
    if(policy.missed_beacons == 0 || policy.interval <= Duration::zero()) return kBadParameter;
    rejoin_policy = policy;
    return kOk;
}

Status join(std::string_view ssid, uint16_t security, std::string_view passphrase) {
    if(!mode().station || associated) return kWrongState;
    if(security != kOpenSecurity && passphrase.empty()) return kNoPassphrase;

    // Ends a running rejoin, whose timer would otherwise fire with the new credentials. The
    // refusals above come first and leave it running.
    go_idle();
    credentials = {std::string{ssid}, security, std::string{passphrase}};
    if(const AccessPoint* point = find_access_point(ssid)) return associate(*point);
    send(kNotFound);
    return kNoAccessPoint;
}

Status leave() {
    if(!associated && !rejoin_timer.running()) return kWrongState;
    go_idle();
    send(kLeft);
    return kOk;
}

const AccessPoint* association() {
    // Points at the station's own copy, which changes with each beacon and is gone once the
    // station goes idle.
    return associated ? &*associated : nullptr;
}

bool in_contact() {
    if(!associated) return false;
    const AccessPoint* point = find_access_point(credentials.ssid);
    return point && point->accepts(credentials.security, credentials.passphrase);
}

} // namespace sim::radio::station
