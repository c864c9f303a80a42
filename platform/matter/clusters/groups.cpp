/*
 * Manages the light endpoint's group memberships, which live in the group store, one set for each
 * fabric. Invoke() sorts the commands, and Find(), Add() and Remove() work on the set of the
 * calling fabric. A change is made on a copy that Save() writes back, so one that is refused
 * midway never reaches the store.
 */
#include "platform/matter/clusters/identify.h"
#include "platform/matter/clusters/servers.h"
#include "platform/matter/credentials/group_store.h"

namespace chip::app::Clusters {
namespace {

using Credentials::FabricGroups;
using Credentials::GroupData;
using Credentials::Membership;

constexpr ClusterId kId = 0x0004;

/// A response has the number of its request.
enum : CommandId {
    kAddGroup,
    kViewGroup,
    kGetGroupMembership,
    kRemoveGroup,
    kRemoveAllGroups,
    kAddGroupIfIdentifying,
};

constexpr GroupId kNoGroup = 0;
constexpr size_t kMaxNameSize = 16;

Status Save(FabricIndex fabric, const FabricGroups& groups) {
    return Failed(GroupData().Set(fabric, groups)) ? Status::kFailure : Status::kSuccess;
}

bool Lists(TLV::Element list, GroupId group) {
    for(const TLV::Element item : list) {
        if(item.Unsigned() == group) return true;
    }
    return false;
}

class Groups final : public Cluster {
public:
    constexpr Groups() : Cluster(kLightEndpointId, kId) {}

private:
    Status Invoke(Invocation& call) override {
        const FabricIndex fabric = call.subject.fabricIndex;
        // These two come first because neither has a group id in field 0, which the check below
        // demands.
        if(call.command == kGetGroupMembership) return GetMembership(call);
        if(call.command == kRemoveAllGroups) return Remove(fabric, std::nullopt);

        const std::optional group = call.fields[0].Unsigned<GroupId>();
        const std::optional name = call.fields[1].String();
        const bool adds = call.command == kAddGroup || call.command == kAddGroupIfIdentifying;
        if(!group || (adds && !name)) return Status::kInvalidCommand;
        // Returns before Respond() is called, so this command is answered with a bare status. If
        // the endpoint is not identifying, it succeeds and adds nothing.
        if(call.command == kAddGroupIfIdentifying) {
            return Identify::IsIdentifying(Endpoint()) ? Add(fabric, *group, *name)
                                                       : Status::kSuccess;
        }

        Status outcome = adds ? Add(fabric, *group, *name) : Find(fabric, *group);
        // Find() has just confirmed the membership. For an unknown group, its kNotFound stays the
        // outcome and nothing is removed.
        if(call.command == kRemoveGroup && outcome == Status::kSuccess) {
            outcome = Remove(fabric, group);
        }
        TLV::Writer& response = call.Respond(call.command);
        // The outcome travels inside the response, while the command itself returns kSuccess even
        // when, say, the group was not found.
        response.PutUnsigned(0, static_cast<uint8_t>(outcome)).PutUnsigned(1, *group);
        // The node keeps no names.
        if(call.command == kViewGroup) response.PutString(2, "");
        return Status::kSuccess;
    }

    Status Find(FabricIndex fabric, GroupId group) const {
        if(group == kNoGroup) return Status::kConstraintError;
        return GroupData().Of(fabric).HasMember(group, Endpoint()) ? Status::kSuccess
                                                                   : Status::kNotFound;
    }

    Status Add(FabricIndex fabric, GroupId group, CharSpan name) const {
        if(group == kNoGroup || name.size() > kMaxNameSize) return Status::kConstraintError;
        FabricGroups groups = GroupData().Of(fabric);
        if(!groups.HasKeyFor(group)) return Status::kUnsupportedAccess;
        // Adding a group twice leaves one entry and costs no write. The key is checked first, so a
        // member whose key is gone gets kUnsupportedAccess.
        if(groups.HasMember(group, Endpoint())) return Status::kSuccess;
        if(!groups.members.Add({group, Endpoint()})) return Status::kResourceExhausted;
        return Save(fabric, groups);
    }

    /// Leaves one group, or all of them.
    Status Remove(FabricIndex fabric, std::optional<GroupId> group) const {
        FabricGroups groups = GroupData().Of(fabric);
        const bool changed = groups.members.RemoveIf([&](const Membership& member) {
            // Memberships of other endpoints stay. Without a group, each membership of this
            // endpoint matches.
            return member.endpoint == Endpoint() && (!group || member.group == group);
        });
        // Leaving when there is nothing to leave counts as success and skips the write.
        return changed ? Save(fabric, groups) : Status::kSuccess;
    }

    Status GetMembership(Invocation& call) const {
        const TLV::Element asked = call.fields[0];
        if(!asked.Is(TLV::Type::kArray)) return Status::kInvalidCommand;

        const auto& members = GroupData().Of(call.subject.fabricIndex).members;
        TLV::Writer& response = call.Respond(kGetGroupMembership);
        // The free places are those of the whole fabric, so memberships of other endpoints use
        // them up too.
        response.PutUnsigned(0, Credentials::kMaxGroupsPerFabric - members.size()).StartArray(1);
        for(const Membership& member : members) {
            // An empty list asks for all groups. Asked for 5 and 9, a member of 9 and 12 answers
            // 9.
            if(member.endpoint == Endpoint() &&
               (asked.Count() == 0 || Lists(asked, member.group))) {
                response.PutUnsigned(TLV::kAnonymous, member.group);
            }
        }
        response.End();
        return Status::kSuccess;
    }
};

constinit Groups sServer;

} // namespace

Cluster& GroupsServer() {
    return sServer;
}

} // namespace chip::app::Clusters
