#include <algorithm>

#include "platform/matter/credentials/group_store.h"
#include "platform/matter/server/clusters.h"

namespace chip::app {
namespace {

using namespace Credentials;
using TLV::kAnonymous;

enum : AttributeId {
    kGroupKeyMap = 0x0000,
    kGroupTable = 0x0001,
    kMaxGroups = 0x0002,
    kMaxGroupKeys = 0x0003,
};

enum : CommandId {
    kKeySetWrite = 0x00,
    kKeySetRead = 0x01,
    kKeySetReadResponse = 0x02,
    kKeySetRemove = 0x03,
    kKeySetReadAllIndices = 0x04,
    kKeySetReadAllIndicesResponse = 0x05,
};

enum Policy : uint8_t {
    kTrustFirst = 0,
    /// Needs counter synchronisation, a feature that the node does not have.
    kCacheAndSync = 1,
};

/// In a key set, each epoch key is followed by its start time.
constexpr TLV::Tag KeyTag(size_t epoch) {
    return static_cast<TLV::Tag>(2 + 2 * epoch);
}

constexpr TLV::Tag StartTimeTag(size_t epoch) {
    return KeyTag(epoch) + 1;
}

Status Save(FabricIndex fabric, const FabricGroups& groups) {
    return Failed(GroupData().Set(fabric, groups)) ? Status::kFailure : Status::kSuccess;
}

void PutKeyMap(FabricIndex fabric, TLV::Writer& out) {
    for(const KeyMapping& mapping : GroupData().Of(fabric).keyMap) {
        out.StartStruct().PutUnsigned(1, mapping.group).PutUnsigned(2, mapping.keySetId);
        out.PutUnsigned(kFabricIndexTag, fabric).End();
    }
}

void PutGroupTable(FabricIndex fabric, TLV::Writer& out) {
    for(const Membership& member : GroupData().Of(fabric).members) {
        out.StartStruct().PutUnsigned(1, member.group);
        out.StartArray(2).PutUnsigned(kAnonymous, member.endpoint).End();
        out.PutUnsigned(kFabricIndexTag, fabric).End();
    }
}

Status AddMapping(FabricGroups& groups, TLV::Element item) {
    const KeyMapping mapping{
        .group = item[1].Unsigned<GroupId>().value_or(0),
        .keySetId = item[2].Unsigned<uint16_t>().value_or(kIdentityKeySetId),
    };
    if(mapping.group == 0 || mapping.keySetId == kIdentityKeySetId) return Status::kConstraintError;
    return groups.keyMap.Add(mapping) ? Status::kSuccess : Status::kResourceExhausted;
}

/// The keys must come first to last without a gap, and each must start later than the one before.
Status ReadKeys(TLV::Element fields, const Fabric& fabric, KeySet& keySet) {
    uint64_t previousStart = 0;
    for(size_t epoch = 0; epoch < kMaxEpochKeys; epoch++) {
        const std::optional key = fields[KeyTag(epoch)].Bytes();
        const std::optional start = fields[StartTimeTag(epoch)].Unsigned();
        if(!key && !start && epoch > 0) continue;
        if(!key || !start || *start <= previousStart || keySet.keys.size() != epoch) {
            return Status::kInvalidCommand;
        }
        if(key->size() != Crypto::kSymmetricKeySize) return Status::kConstraintError;

        const std::optional derived = GroupKey::Derive(fabric, *key, *start);
        if(!derived) return Status::kFailure;
        keySet.keys.Add(*derived);
        previousStart = *start;
    }
    return Status::kSuccess;
}

Status WriteKeySet(const Fabric& fabric, TLV::Element fields) {
    const std::optional id = fields[0].Unsigned<uint16_t>();
    const std::optional policy = fields[1].Unsigned<uint8_t>();
    if(!id || !policy || policy == kCacheAndSync) return Status::kInvalidCommand;
    if(policy != kTrustFirst) return Status::kConstraintError;

    KeySet keySet{.id = *id, .keys = {}};
    const Status status = ReadKeys(fields, fabric, keySet);
    if(status != Status::kSuccess) return status;

    FabricGroups groups = GroupData().Of(fabric.index);
    groups.keySets.RemoveIf([&](const KeySet& old) { return old.id == id; });
    return groups.keySets.Add(keySet) ? Save(fabric.index, groups) : Status::kResourceExhausted;
}

// The keys themselves never leave the node.
Status ReadKeySet(Invocation& call) {
    const std::optional id = call.fields[0].Unsigned<uint16_t>();
    if(!id) return Status::kInvalidCommand;
    const KeySet* const keySet = GroupData().Of(call.subject.fabricIndex).FindKeySet(*id);
    if(!keySet) return Status::kNotFound;

    TLV::Writer& out = call.Respond(kKeySetReadResponse);
    out.StartStruct(0).PutUnsigned(0, *id).PutUnsigned(1, kTrustFirst);
    for(size_t epoch = 0; epoch < kMaxEpochKeys; epoch++) {
        std::optional<uint64_t> start;
        if(epoch < keySet->keys.size()) start = keySet->keys.begin()[epoch].startTime;
        out.PutNull(KeyTag(epoch)).PutNullable(StartTimeTag(epoch), start);
    }
    out.End();
    return Status::kSuccess;
}

Status RemoveKeySet(Invocation& call) {
    const uint16_t id = call.fields[0].Unsigned<uint16_t>().value_or(kIdentityKeySetId);
    if(id == kIdentityKeySetId) return Status::kInvalidCommand;

    FabricGroups groups = GroupData().Of(call.subject.fabricIndex);
    if(!groups.keySets.RemoveIf([id](const KeySet& keySet) { return keySet.id == id; })) {
        return Status::kNotFound;
    }
    groups.keyMap.RemoveIf([id](const KeyMapping& mapping) { return mapping.keySetId == id; });
    return Save(call.subject.fabricIndex, groups);
}

Status ListKeySets(Invocation& call) {
    TLV::Writer& out = call.Respond(kKeySetReadAllIndicesResponse).StartArray(0);
    for(const KeySet& keySet : GroupData().Of(call.subject.fabricIndex).keySets) {
        out.PutUnsigned(kAnonymous, keySet.id);
    }
    out.End();
    return Status::kSuccess;
}

class GroupKeyManagementServer final : public Cluster {
public:
    constexpr GroupKeyManagementServer() : Cluster(kRootEndpointId, kGroupKeyManagementId) {}

private:
    Status Read(const ReadRequest& request, TLV::Writer& out) override {
        switch(request.attribute) {
        case kGroupKeyMap:
        case kGroupTable:
            out.StartArray();
            for(const Fabric& fabric : Fabrics().All()) {
                if(!request.Shows(fabric.index)) continue;
                (request.attribute == kGroupKeyMap ? PutKeyMap : PutGroupTable)(fabric.index, out);
            }
            out.End();
            break;
        case kMaxGroups:
            out.PutUnsigned(kAnonymous, kMaxGroupsPerFabric);
            break;
        case kMaxGroupKeys:
            out.PutUnsigned(kAnonymous, kMaxKeySetsPerFabric);
            break;
        default:
            return Status::kUnsupportedAttribute;
        }
        return Status::kSuccess;
    }

    // GroupKeyMap is the one attribute that can be written.
    Status Write(const WriteRequest& request) override {
        const FabricIndex fabric = request.subject.fabricIndex;
        FabricGroups groups = GroupData().Of(fabric);
        Status status = Status::kSuccess;
        if(request.append) {
            status = AddMapping(groups, request.value);
        } else {
            groups.keyMap = {};
            for(const TLV::Element item : request.value) {
                if(status == Status::kSuccess) status = AddMapping(groups, item);
            }
        }
        return status == Status::kSuccess ? Save(fabric, groups) : status;
    }

    Status Invoke(Invocation& call) override {
        const Fabric* const fabric = Fabrics().Find(call.subject.fabricIndex);
        if(!fabric) return Status::kUnsupportedAccess;

        switch(call.command) {
        case kKeySetWrite:
            return WriteKeySet(*fabric, call.fields[0]);
        case kKeySetRead:
            return ReadKeySet(call);
        case kKeySetRemove:
            return RemoveKeySet(call);
        case kKeySetReadAllIndices:
            return ListKeySets(call);
        default:
            return Status::kUnsupportedCommand;
        }
    }
};

} // namespace

Cluster& GroupKeyManagement() {
    static constinit GroupKeyManagementServer server;
    return server;
}

void ReportGroupsChanged() {
    GroupKeyManagement().Changed(kGroupKeyMap);
    GroupKeyManagement().Changed(kGroupTable);
}

} // namespace chip::app
