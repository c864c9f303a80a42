/*
 * Holds what the device advertises and judges whether a phone may connect. The accept list names
 * the peers that are let in, and the resolving list turns a phone's key into the identity under
 * which it may be listed there. Both lists and the resolution switch are frozen while advertising,
 * so they must be set up before the start or after a stop. Switching the radio off resets
 * everything.
 */
#include "sim/radio/ble/advertiser.h"

#include <algorithm>
#include <vector>

#include "sim/console.h"

namespace sim::radio::ble {
namespace {

constexpr size_t kAcceptListSize = 10;

struct Peer {
    RsiAddress address;
    uint8_t type;

    bool operator==(const Peer&) const = default;
};

struct Resolvable {
    Peer identity;
    RsiKey irk;
};

// A default-constructed value is the state after power-off: silent, with no data, empty lists and
// resolution off.
struct Advertiser {
    /// Present while the device advertises.
    std::optional<RsiBleAdvertiseFilter> filter;
    Bytes data;
    std::vector<Peer> accept_list;
    std::vector<Resolvable> resolving_list;
    bool resolving = false;
};

Advertiser advertiser;

const PowerHook kPowerHook{nullptr, [] { advertiser = {}; }};

// The key is compared directly; nothing is computed from the private address. A phone whose key is
// unknown, or any phone while resolution is off, goes by its private address and so passes the
// accept list only if that very address is on it.
Peer resolve(const Identity& phone) {
    const auto found = std::ranges::find(advertiser.resolving_list, phone.irk, &Resolvable::irk);
    if(advertiser.resolving && found != advertiser.resolving_list.end()) return found->identity;
    return {phone.private_address, kRsiBleRandomAddress};
}

Reply adv(Arguments& arguments) {
    if(!arguments.done()) return Reply::usage();
    if(!is_advertising()) return Reply::ok("off");
    // `is_advertising` has returned true here, so the filter has a value and anything but "open"
    // means the accept list.
    const char* audience = advertiser.filter == kRsiBleAcceptAnyone ? "open " : "bonded ";
    return Reply::ok(audience + to_hex(advertiser.data));
}

const Command kAdvCommand{"adv", adv};

} // namespace

bool is_advertising() {
    return advertiser.filter.has_value();
}

bool accept_connection(const Identity& phone) {
    // Without advertising the filter is empty and this test is skipped. `stop_advertising` then
    // fails, so the phone is refused all the same.
    if(advertiser.filter == kRsiBleAcceptListOnly &&
       std::ranges::count(advertiser.accept_list, resolve(phone)) == 0) {
        return false;
    }
    return stop_advertising() == kOk;
}

// Unlike the lists, the data may be replaced while advertising. Data that is too long leaves the
// old data in place.
Status set_advertise_data(std::span<const uint8_t> data) {
    if(data.size() > kRsiBleMaxAdvertiseData) return kBadParameter;
    advertiser.data.assign(data.begin(), data.end());
    return kOk;
}

Status start_advertising(const RsiBleAdvertiseRequest& request) {
    if(is_advertising()) return kRsiBleCommandDisallowed;

    // The defaults of the request serve as the reference: status and type must equal them, and the
    // channel map must share at least one channel with theirs. Equal interval limits are allowed.
    const RsiBleAdvertiseRequest usual;
    const bool known_filter =
        request.filter == kRsiBleAcceptAnyone || request.filter == kRsiBleAcceptListOnly;
    if(request.status != usual.status || request.type != usual.type || !known_filter ||
       request.interval_min > request.interval_max || !(request.channel_map & usual.channel_map)) {
        return kBadParameter;
    }
    // Setting the filter is what starts the advertising, so it comes after every check.
    advertiser.filter = request.filter;
    return kOk;
}

Status stop_advertising() {
    if(!is_advertising()) return kRsiBleCommandDisallowed;
    advertiser.filter.reset();
    return kOk;
}

Status clear_accept_list() {
    if(is_advertising()) return kRsiBleCommandDisallowed;
    advertiser.accept_list.clear();
    return kOk;
}

Status add_to_accept_list(const RsiAddress& address, uint8_t type) {
    if(is_advertising()) return kRsiBleCommandDisallowed;
    if(advertiser.accept_list.size() == kAcceptListSize) return kBadParameter;
    advertiser.accept_list.push_back({address, type});
    return kOk;
}

Status clear_resolving_list() {
    if(is_advertising()) return kRsiBleCommandDisallowed;
    advertiser.resolving_list.clear();
    return kOk;
}

Status add_to_resolving_list(const RsiAddress& address, uint8_t type, const RsiKey& irk) {
    if(is_advertising()) return kRsiBleCommandDisallowed;

    const Peer identity{address, type};
    // The old entry goes before the size is checked, so a full list still accepts a new key for an
    // identity it knows: 5 entries become 4, then 5 again. A sixth identity is refused.
    std::erase_if(advertiser.resolving_list,
                  [&](const Resolvable& entry) { return entry.identity == identity; });
    if(advertiser.resolving_list.size() == kResolvingListSize) return kBadParameter;
    advertiser.resolving_list.push_back({identity, irk});
    return kOk;
}

Status enable_resolution(bool enable) {
    if(is_advertising()) return kRsiBleCommandDisallowed;
    advertiser.resolving = enable;
    return kOk;
}

Status set_privacy_mode(const RsiAddress& address, uint8_t type) {
    if(is_advertising()) return kRsiBleCommandDisallowed;
    // The mode is not stored. The call only confirms that the resolving list has this identity.
    const bool listed =
        std::ranges::count(advertiser.resolving_list, Peer{address, type}, &Resolvable::identity);
    return listed ? kOk : kBadParameter;
}

} // namespace sim::radio::ble
