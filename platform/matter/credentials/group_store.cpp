/*
 * Holds the group keys, key mappings and memberships of each fabric, with a copy in memory of what
 * is stored. Init() reads them for the fabrics already in the table, so it must follow
 * FabricTable::Init(); it then joins the table's delegates, which must happen before
 * DiscardUnfinished(). From then on Set() replaces a fabric's data as a whole, OnFabricRemoved()
 * erases it, and both report to the change handler.
 */
#include "platform/matter/credentials/group_store.h"

#include <algorithm>

#include "platform/matter/core/bytes.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/device/key_value_store.h"

namespace chip::Credentials {
namespace {

using Crypto::HKDF_sha;
using DeviceLayer::PersistedStorage::KeyValueStoreMgr;
using DeviceLayer::PersistedStorage::StorageKey;

// It is stored as it is.
static_assert(sizeof(FabricGroups) == 384);

StorageKey KeyOf(FabricIndex fabric) {
    return StorageKey("f/%x/g", fabric);
}

// A fabric without groups has nothing stored, so a missing value is no failure.
void LogUnlessAbsent(const char* what, CHIP_ERROR error) {
    if(error != Error::kValueNotFound) LogFailure(LogModule::kFabrics, what, error);
}

} // namespace

std::optional<GroupKey> GroupKey::Derive(const Fabric& fabric, ByteSpan epochKey, uint64_t start) {
    GroupKey derived{.startTime = start};
    std::array<uint8_t, sizeof(uint16_t)> hash;
    if(Failed(HKDF_sha::HKDF_SHA256(epochKey, fabric.compressedId, AsBytes("GroupKey v1.0"),
                                    derived.key)) ||
       Failed(HKDF_sha::HKDF_SHA256(derived.key, {}, AsBytes("GroupKeyHash"), hash))) {
        return std::nullopt;
    }
    derived.sessionId = ByteReader(hash).ReadBigEndian<uint16_t>();
    return derived;
}

const KeySet* FabricGroups::FindKeySet(uint16_t id) const {
    const KeySet* const found = std::ranges::find(keySets, id, &KeySet::id);
    return found == keySets.end() ? nullptr : found;
}

bool FabricGroups::HasKeyFor(GroupId group) const {
    return std::ranges::any_of(keyMap, [&](const KeyMapping& mapping) {
        // A mapping may name a key set that does not exist; the group then has no key.
        return mapping.group == group && FindKeySet(mapping.keySetId);
    });
}

bool FabricGroups::HasMember(GroupId group, EndpointId endpoint) const {
    return std::ranges::find(members, Membership{group, endpoint}) != members.end();
}

GroupStore& GroupData() {
    static constinit GroupStore store;
    return store;
}

CHIP_ERROR GroupStore::Init(ChangeHandler onChange) {
    mOnChange = onChange;
    for(const Fabric& fabric : Fabrics().All()) {
        Entry entry{.fabric = fabric.index, .groups = {}};
        LogUnlessAbsent("Loading groups",
                        KeyValueStoreMgr().GetObject(KeyOf(fabric.index), entry.groups));
        mEntries.Add(entry);
    }
    return Fabrics().AddFabricDelegate(this);
}

const FabricGroups& GroupStore::Of(FabricIndex fabric) const {
    // Static, so that the reference given out for an unknown fabric stays valid after the return.
    static constexpr FabricGroups kNone;
    const Entry* const entry = std::ranges::find(mEntries, fabric, &Entry::fabric);
    return entry == mEntries.end() ? kNone : entry->groups;
}

CHIP_ERROR GroupStore::Set(FabricIndex fabric, const FabricGroups& groups) {
    CHIP_TRY(Require(Fabrics().Find(fabric), Error::kNotFound));
    // Stored before the copy in memory changes, so a failure leaves the old groups in force and
    // the handler uncalled.
    CHIP_TRY(KeyValueStoreMgr().Put(KeyOf(fabric), BytesOf(groups)));

    Entry* const entry = std::ranges::find(mEntries, fabric, &Entry::fabric);
    if(entry == mEntries.end()) {
        mEntries.Add({fabric, groups});
    } else {
        entry->groups = groups;
    }
    mOnChange();
    return Error::kNone;
}

void GroupStore::OnFabricRemoved(const FabricTable&, FabricIndex fabric) {
    mEntries.RemoveIf([fabric](const Entry& entry) { return entry.fabric == fabric; });
    // Done even if no entry was found: a fabric left unfinished by a power cut is not loaded by
    // Init() but may have groups in the storage.
    LogUnlessAbsent("Erasing groups", KeyValueStoreMgr().Delete(KeyOf(fabric)));
    mOnChange();
}

} // namespace chip::Credentials
