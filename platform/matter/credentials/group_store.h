#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/matter/core/bounded_list.h"
#include "platform/matter/credentials/fabric_table.h"

namespace chip::Credentials {

inline constexpr uint16_t kMaxGroupsPerFabric = 4;
/// The set that holds the identity protection key counts as one.
inline constexpr uint16_t kMaxKeySetsPerFabric = 3;
inline constexpr uint16_t kMaxEpochKeys = 3;

/// The key set whose keys protect the fabric's identity in CASE. No group can use it.
inline constexpr uint16_t kIdentityKeySetId = 0;

/// Unlike Crypto::SymmetricKey it is plain, and can be stored, but does not wipe itself.
using RawKey = std::array<uint8_t, Crypto::kSymmetricKeySize>;

/// The key that a fabric derives from an epoch key, which itself is not kept.
struct GroupKey {
    static std::optional<GroupKey> Derive(const Fabric& fabric, ByteSpan epochKey, uint64_t start);

    uint64_t startTime = 0;
    RawKey key = {};
    /// Stands in the header of a group message for the key.
    uint16_t sessionId = 0;
};

struct KeySet {
    uint16_t id = 0;
    BoundedList<GroupKey, kMaxEpochKeys> keys;
};

struct KeyMapping {
    GroupId group = 0;
    uint16_t keySetId = 0;
};

/// One endpoint's membership of one group.
struct Membership {
    bool operator==(const Membership&) const = default;

    GroupId group = 0;
    EndpointId endpoint = 0;
};

/// Everything that one fabric has set up for groups.
struct FabricGroups {
    const KeySet* FindKeySet(uint16_t id) const;
    bool HasKeyFor(GroupId group) const;
    bool HasMember(GroupId group, EndpointId endpoint) const;

    BoundedList<KeySet, kMaxKeySetsPerFabric> keySets;
    BoundedList<KeyMapping, kMaxGroupsPerFabric> keyMap;
    /// Only one endpoint of this node can join groups, so this also bounds their number.
    BoundedList<Membership, kMaxGroupsPerFabric> members;
};

/// The group keys and memberships of all fabrics. To change them, edit a copy and set it:
///
///     FabricGroups groups = GroupData().Of(fabric);
///     if(!groups.members.Add({group, endpoint})) return Status::kResourceExhausted;
///     GroupData().Set(fabric, groups);
class GroupStore final : private FabricTable::Delegate {
public:
    using ChangeHandler = void (*)();

    /// Loads the data of the fabrics in the table. `onChange` is called after every change.
    CHIP_ERROR Init(ChangeHandler onChange);

    /// Empty for a fabric that has set nothing, or that does not exist.
    const FabricGroups& Of(FabricIndex fabric) const;

    /// Stores the fabric's data. After an error the old data still holds.
    CHIP_ERROR Set(FabricIndex fabric, const FabricGroups& groups);

private:
    struct Entry {
        FabricIndex fabric = kUndefinedFabricIndex;
        FabricGroups groups;
    };

    void OnFabricRemoved(const FabricTable& table, FabricIndex fabric) override;

    ChangeHandler mOnChange = nullptr;
    BoundedList<Entry, kMaxFabrics> mEntries;
};

GroupStore& GroupData();

} // namespace chip::Credentials
