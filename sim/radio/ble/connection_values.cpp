// The values that cross the connection: writes one way, notifications and indications the other.

#include <algorithm>

#include "sim/radio/ble/attributes.h"
#include "sim/radio/ble/connection_i.h"

namespace sim::radio::ble {
namespace {

// True when a phone is connected, the characteristic has the property and the CCCD has the
// matching bit in its first byte. A CCCD that was never written may be empty, which counts as
// unsubscribed and must be ruled out before that byte is read.
bool is_subscribed(uint16_t handle, RsiBleProperty property, RsiBleSubscription subscription) {
    const Attribute* cccd = find_attribute(find_cccd(handle));
    return connection && cccd && (find_attribute(handle)->properties & property) &&
           !cccd->value.empty() && (cccd->value[0] & subscription);
}

Status store(uint16_t handle, std::span<const uint8_t> value) {
    Attribute* attribute = find_attribute(handle);
    // Both failures leave the attribute as it was.
    if(!attribute || value.size() > kRsiBleMaxValueSize) return kBadParameter;
    attribute->value.assign(value.begin(), value.end());
    return kOk;
}

/// Returns whether the phone would confirm the value.
bool deliver(uint16_t handle, std::span<const uint8_t> value) {
    // The phone receives no more than one packet's worth, while the attribute keeps the whole
    // value. An MTU of 23 less a header of 3 bytes leaves room for 20.
    const size_t room = connection->mtu - kRsiBleAttHeaderSize;
    return connection->phone->on_value(handle, value.first(std::min(value.size(), room)));
}

// Other security levels let the access through even on an unencrypted connection.
bool needs_encryption(const Attribute& attribute) {
    return attribute.security == kRsiBleSecurityEncryption && !connection->encrypted;
}

} // namespace

void central::read(uint16_t handle) {
    const Attribute* attribute = find_attribute(handle);
    if(!attribute || !(attribute->properties & kRsiBleRead)) {
        return connection->phone->on_outcome(false);
    }
    if(needs_encryption(*attribute)) {
        return connection->phone->on_refusal(kRsiBleInsufficientEncryption);
    }
    // A read is served from the table without an event to the firmware, and is not cut to the MTU
    // as in deliver.
    connection->phone->on_value(handle, attribute->value);
    connection->phone->on_outcome(true);
}

void central::write(uint16_t handle, std::span<const uint8_t> value) {
    const Attribute* attribute = find_attribute(handle);
    if(!attribute || !(attribute->properties & kRsiBleWrite)) {
        return connection->phone->on_outcome(false);
    }
    if(needs_encryption(*attribute)) {
        return connection->phone->on_refusal(kRsiBleInsufficientEncryption);
    }

    // An overlong write is shortened, not refused, so that the later store cannot fail because of
    // its size.
    value = value.first(std::min(value.size(), kRsiBleMaxValueSize));
    connection->written_handle = handle;
    connection->written_value.assign(value.begin(), value.end());
    // This must precede answer_write, which takes the request. The other way round, the answer
    // would be refused and the phone left waiting.
    begin_request(Request::Write);
    // The firmware gets no event for a built-in attribute, so the answer is given on its behalf.
    if(is_built_in(handle)) {
        peripheral::answer_write(0);
        return;
    }

    // A subscription takes effect only once the firmware knows of it, which its answer shows.
    if(!is_cccd(*attribute)) store(handle, value);
    RsiBleWriteEvent event{connection->address, 0, kRsiBleWriteRequest, handle,
                           static_cast<uint8_t>(value.size())};
    // Nothing promises a terminator, so the firmware must not find one.
    event.value.fill('?');
    std::ranges::copy(value, event.value.begin());
    post(RsiBleEvent::Write, event);
}

Status peripheral::answer_write(uint8_t error) {
    // Also turns away a second answer to the same write.
    if(!take_request(Request::Write)) return kWrongState;
    if(error != 0) {
        connection->phone->on_refusal(error);
    } else {
        // An error never gets here, so a refused subscription leaves the CCCD with its old value.
        if(is_cccd(*find_attribute(connection->written_handle))) {
            store(connection->written_handle, connection->written_value);
        }
        connection->phone->on_outcome(true);
    }
    return kOk;
}

Status peripheral::set_value(uint16_t handle, std::span<const uint8_t> value) {
    const Status status = store(handle, value);
    // Setting a value also notifies a subscribed phone. The status tells whether the value was
    // stored, not whether anyone received it.
    if(status == kOk && is_subscribed(handle, kRsiBleNotify, kRsiBleNotificationsOn)) {
        deliver(handle, value);
    }
    return status;
}

Status peripheral::store_value(uint16_t handle, std::span<const uint8_t> value) {
    return store(handle, value);
}

Status peripheral::notify(uint16_t handle, std::span<const uint8_t> value) {
    // Unlike set_value, this fails when nobody listens, and then the value is not stored either.
    if(!is_subscribed(handle, kRsiBleNotify, kRsiBleNotificationsOn)) return kWrongState;
    return set_value(handle, value);
}

Status peripheral::indicate(uint16_t handle, std::span<const uint8_t> value) {
    // One indication may be outstanding at a time. The flag clears when the confirmation timer
    // fires.
    if(connection->indicating || !is_subscribed(handle, kRsiBleIndicate, kRsiBleIndicationsOn)) {
        return kWrongState;
    }
    if(const Status status = store(handle, value); status != kOk) return status;

    connection->indicating = true;
    // A phone that does not confirm leaves the flag set, so further indications are refused for as
    // long as this connection lasts.
    if(deliver(handle, value)) schedule_confirmation();
    return kOk;
}

} // namespace sim::radio::ble
