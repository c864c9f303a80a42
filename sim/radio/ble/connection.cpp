/*
 * Holds the one connection and the timers that serve it, and turns what either end does into
 * events for the firmware. The phone acts through `central`, the firmware through `peripheral`,
 * and both work on the same `connection`, which must exist for nearly all of these calls. A
 * question to the firmware is opened with begin_request and closed with take_request, and give_up
 * steps in when no answer comes. Both ways of ending a connection go through end, which also
 * silences the timers.
 */
#include <algorithm>

#include "sim/radio/ble/attributes.h"
#include "sim/radio/ble/connection_i.h"

namespace sim::radio::ble {

std::optional<Connection> connection;

namespace {

constexpr std::chrono::seconds kPatience{30};
constexpr uint16_t kPairingTimedOut = 0x4B0C;

constexpr uint16_t kMaxOctets = 251;
constexpr uint16_t kMaxTimeUs = 2120;

// Runs once a request has waited 30 seconds. An unanswered pairing fails alone and the connection
// stays up, while an unanswered write or key request makes the phone hang up.
void give_up() {
    if(take_request(Request::Pairing)) {
        post(RsiBleEvent::SmpFailed, RsiBlePeerEvent{connection->address}, kPairingTimedOut);
        connection->phone->on_outcome(false);
    } else {
        drop(Reason::RemoteUser);
    }
}

void confirm_indication() {
    connection->indicating = false;
    post(RsiBleEvent::IndicationConfirmation, RsiBlePeerEvent{connection->address});
}

// There is one slot, so calling after again before the step has run replaces that step.
void (*next_step)() = nullptr;

Timer patience_timer{give_up};
Timer step_timer{[] { next_step(); }};
Timer confirmation_timer{confirm_indication};

void end(Reason reason) {
    // The event goes first because it needs the address that the reset destroys. The timers must
    // not outlive the connection either, since their callbacks dereference it.
    post(RsiBleEvent::Disconnection, RsiBleDisconnectionEvent{connection->address},
         static_cast<uint16_t>(reason));
    connection.reset();
    patience_timer.stop();
    step_timer.stop();
    confirmation_timer.stop();
    clear_subscriptions();
}

void on_shutdown() {
    if(connection) drop(Reason::LocalHost);
}

const PowerHook kPowerHook{nullptr, on_shutdown};

} // namespace

void begin_request(Request request) {
    connection->request = request;
    patience_timer.start(kPatience);
}

bool take_request(Request request) {
    // An answer of the wrong kind leaves the pending request and its timer as they were.
    if(connection->request != request) return false;
    connection->request = Request::None;
    patience_timer.stop();
    return true;
}

void after(Duration delay, void (*step)()) {
    next_step = step;
    step_timer.start(delay);
}

void schedule_confirmation() {
    confirmation_timer.start(kConnectionInterval);
}

void drop(Reason reason) {
    // end destroys the connection, so the phone is fetched beforehand. By the time it hears of the
    // drop, connected() already returns null.
    Central* phone = connection->phone;
    end(reason);
    phone->on_dropped();
}

Central* central::connected() {
    return connection ? connection->phone : nullptr;
}

bool central::connect(Central& phone) {
    const Identity identity = phone.identity();
    if(!accept_connection(identity)) return false;

    const RsiAddress& address = identity.private_address;
    // A fresh object puts the MTU, the encryption and the pending request back to their defaults.
    connection = Connection{&phone, address};
    post(RsiBleEvent::Connection, RsiBleConnectionEvent{kRsiBleRandomAddress, address});

    constexpr uint8_t kEncryption = 0x01;
    const uint8_t data_length = phone.has_data_length_extension() ? kRsiBleFeatureDataLength : 0;
    const uint8_t first_features = kEncryption | data_length;
    post(RsiBleEvent::RemoteFeatures,
         RsiBleFeaturesEvent{address, {first_features, kRsiBleFeaturePhy2M}});
    return true;
}

void central::disconnect() {
    // The phone hangs up by itself here, so on_dropped is not called.
    end(Reason::RemoteUser);
}

void central::exchange_mtu(uint16_t mtu) {
    // The smaller MTU wins. No lower bound is checked, so callers must pass at least
    // kRsiBleDefaultMtu, as deliver subtracts the ATT header from the result.
    connection->mtu = std::min(mtu, kRsiBleMaxMtu);
    post(RsiBleEvent::Mtu, RsiBleMtuEvent{connection->address, connection->mtu});
}

void central::tune() {
    peripheral::set_phy(kRsiBlePhy2M, kRsiBlePhy2M);
    // A phone without the extension gets a refusal here, which is ignored so that the parameter
    // update still follows.
    peripheral::set_data_length(kMaxOctets, kMaxTimeUs);
    // The interval counts units of 1.25 ms, so 6 gives the 7.5 ms of kConnectionInterval.
    peripheral::update_parameters(6, 0, 500);
}

bool peripheral::is_peer(const RsiAddress& address) {
    return connection && connection->address == address;
}

Status peripheral::disconnect() {
    drop(Reason::LocalHost);
    return kOk;
}

Status peripheral::exchange_mtu(uint16_t mtu) {
    if(mtu < kRsiBleDefaultMtu || mtu > kRsiBleMaxMtu) return kBadParameter;
    central::exchange_mtu(mtu);
    return kOk;
}

Status peripheral::update_parameters(uint16_t interval, uint16_t latency, uint16_t timeout) {
    post(RsiBleEvent::ConnectionUpdate,
         RsiBleConnectionUpdateEvent{connection->address, interval, latency, timeout});
    return kOk;
}

Status peripheral::set_data_length(uint16_t octets, uint16_t time_us) {
    if(!connection->phone->has_data_length_extension()) return kRsiBleCommandDisallowed;
    // Requests above the maximum are cut, not refused: 300 octets become 251.
    post(RsiBleEvent::DataLength,
         RsiBleDataLengthEvent{connection->address, std::min(octets, kMaxOctets),
                               std::min(time_us, kMaxTimeUs), kMaxOctets, kMaxTimeUs});
    return kOk;
}

Status peripheral::set_phy(uint8_t tx_phy, uint8_t rx_phy) {
    post(RsiBleEvent::PhyUpdate, RsiBlePhyEvent{connection->address, tx_phy, rx_phy});
    return kOk;
}

} // namespace sim::radio::ble
