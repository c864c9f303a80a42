/*
 * Derives one multicast address per group membership and brings the joined addresses in line with
 * that list. The list of the last call is kept, so that addresses no longer wanted can be left.
 */
#include "platform/matter/transport/multicast.h"

#include <algorithm>

#include "platform/matter/core/bytes.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/credentials/group_store.h"
#include "platform/matter/inet/udp.h"

namespace chip {
namespace {

using Addresses = BoundedList<Inet::IpAddress, kMaxFabrics * Credentials::kMaxGroupsPerFabric>;

/// A site-local address after RFC 3306, on a unique local prefix that is made of the fabric's id.
Inet::IpAddress AddressOf(FabricId fabric, GroupId group) {
    constexpr uint8_t kPrefix[] = {0xFF, 0x35, 0x00, 0x40, 0xFD};
    Inet::IpAddress address;
    ByteWriter out(address.bytes);
    // Five prefix bytes, eight of the fabric's id, a zero and two of the group fill the sixteen of
    // the address.
    out.PutBytes(kPrefix).PutBigEndian<FabricId>(fabric).Put<uint8_t>(0).PutBigEndian<GroupId>(
        group);
    return address;
}

} // namespace

void UpdateGroupAddresses() {
    static constinit Addresses joined;

    Addresses wanted;
    for(const Fabric& fabric : Fabrics().All()) {
        for(const Credentials::Membership& member :
            Credentials::GroupData().Of(fabric.index).members) {
            wanted.Add(AddressOf(fabric.fabricId, member.group));
        }
    }
    for(const Inet::IpAddress& address : joined) {
        if(std::ranges::find(wanted, address) == wanted.end()) Inet::LeaveMulticastGroup(address);
    }
    // Addresses joined earlier are joined again, which reaches new interfaces and retries a join
    // that failed.
    for(const Inet::IpAddress& address : wanted) {
        LogFailure(LogModule::kInet, "Joining a group", Inet::JoinMulticastGroup(address));
    }
    joined = wanted;
}

} // namespace chip
