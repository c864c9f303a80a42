// Pairing and encryption. No packet is really encrypted: what counts is who holds which key.

#include "sim/radio/ble/connection_i.h"
#include "sim/random.h"

namespace sim::radio::ble {
namespace {

// Four intervals of 7.5 ms make 30 ms.
constexpr Duration kStepTime = 4 * kConnectionInterval;

/// Drawn on first use in each boot, unless the firmware has supplied it.
std::optional<RsiKey> local_irk;

const PowerHook kPowerHook{nullptr, [] { local_irk.reset(); }};

// Overwrites the whole record with random bytes, so the type must be plain data. Fields that the
// caller does not set afterwards stay random.
template <typename Record>
Record draw() {
    Record record;
    fill_random({reinterpret_cast<uint8_t*>(&record), sizeof(record)});
    return record;
}

// Reports connection->key, so that key must be in place before this step runs.
void start_encryption() {
    connection->encrypted = true;
    const LongTermKey& key = connection->key;
    post(RsiBleEvent::EncryptionStarted, RsiBleEncryptionEvent{
                                             .dev_addr = connection->address,
                                             .enabled = 1,
                                             .localediv = key.ediv,
                                             .localrand = key.rand,
                                             .localltk = key.key,
                                             .dev_addr_type = kRsiBleRandomAddress,
                                         });
}

void hand_out_keys() {
    if(!local_irk) local_irk = draw<RsiKey>();
    const Identity identity = connection->phone->identity();

    // The phone's own long-term key would serve only with the roles reversed, so it forgets it.
    auto keys = draw<RsiBleSecurityKeysEvent>();
    keys.dev_addr = connection->address;
    keys.dev_addr_type = kRsiBleRandomAddress;
    keys.local_irk = *local_irk;
    keys.remote_irk = identity.irk;
    keys.Identity_addr = identity.address;
    keys.Identity_addr_type = kRsiBlePublicAddress;
    post(RsiBleEvent::SecurityKeys, keys);

    // The key comes before the outcome, because the outcome lets the phone move on to its next
    // action, which may already encrypt with this key.
    connection->phone->on_key(connection->key);
    connection->phone->on_outcome(true);
}

} // namespace

void central::pair() {
    // Noted before the event is posted, so that the firmware's answer finds a request to take.
    begin_request(Request::Pairing);
    post(RsiBleEvent::SmpResponse, RsiBlePeerEvent{connection->address});
}

Status peripheral::answer_pairing() {
    if(!take_request(Request::Pairing)) return kWrongState;
    connection->key = draw<LongTermKey>();
    // Encryption starts 30 ms after the answer and the keys follow at 60 ms. The second step can
    // reuse the single slot because the first is already running. Both may use the connection
    // unchecked, since end stops the timer.
    after(kStepTime, [] {
        start_encryption();
        after(kStepTime, hand_out_keys);
    });
    return kOk;
}

void central::encrypt(const LongTermKey& key) {
    // Kept for comparison with the firmware's answer. The event carries just ediv and rand, by
    // which the firmware has to find the key itself.
    connection->key = key;
    begin_request(Request::Key);
    post(RsiBleEvent::LtkRequest,
         RsiBleLtkRequestEvent{connection->address, key.ediv, key.rand, kRsiBleRandomAddress});
}

Status peripheral::answer_key_request(const RsiKey* key) {
    if(!take_request(Request::Key)) return kWrongState;
    if(!key) {
        // A refusal leaves the connection up but unencrypted.
        connection->phone->on_outcome(false);
    } else if(*key != connection->key.key) {
        // A different key ends the connection, so the phone hears on_dropped in place of an
        // outcome.
        after(kStepTime, [] { drop(Reason::WrongKey); });
    } else {
        after(kStepTime, [] {
            start_encryption();
            connection->phone->on_outcome(true);
        });
    }
    return kOk;
}

Status peripheral::set_local_irk(const RsiKey& irk) {
    // Replaces a key that was already drawn, and later pairings hand out this one.
    local_irk = irk;
    return kOk;
}

} // namespace sim::radio::ble
