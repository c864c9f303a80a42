/*
 * Serves the access control lists as a cluster on the root endpoint. A write builds a complete new
 * list, which Access::SetEntries() stores and puts in force, and a read filters the entries of all
 * fabrics by what the request may show. OnAccessEntryChanged() has the form of an
 * Access::Observer: it raises an event for the entry and then marks the list as changed.
 */
#include "platform/matter/clusters/servers.h"
#include "platform/matter/credentials/fabric_table.h"
#include "platform/matter/model/event_log.h"

namespace chip::app::Clusters {
namespace {

constexpr ClusterId kId = 0x001F;
enum : AttributeId {
    kAcl = 0,
    kSubjectsPerEntry = 2,
    kTargetsPerEntry,
    kEntriesPerFabric
};
constexpr EventId kEntryChanged = 0x00;

/// Of another fabric's entry, only the fabric is shown.
void PutEntry(TLV::Writer& out, TLV::Tag tag, const Access::Entry& entry, bool inFull) {
    out.StartStruct(tag);
    if(inFull) entry.Encode(out);
    out.PutUnsigned(kFabricIndexTag, entry.fabric).End();
}

// The fabric is the writer's own. Decode() reads no fabric from the fields, so an index that a
// peer sends along has no effect.
CHIP_ERROR Add(Access::EntryList& entries, FabricIndex fabric, TLV::Element fields) {
    Access::Entry entry;
    entry.fabric = fabric;
    CHIP_TRY(entry.Decode(fields));
    return Require(entries.Add(entry), Error::kNoMemory);
}

CHIP_ERROR WriteAcl(const WriteRequest& request) {
    const FabricIndex fabric = request.subject.fabricIndex;
    Access::EntryList entries;
    // An append carries one entry for the end of the current list. With 4 entries already there,
    // the fifth gives kNoMemory and Write() answers kResourceExhausted.
    if(request.append) {
        entries = Access::EntriesOf(fabric);
        CHIP_TRY(Add(entries, fabric, request.value));
    } else {
        // All items are decoded before SetEntries() runs, so one bad item leaves the old list in
        // force.
        for(const TLV::Element item : request.value) {
            CHIP_TRY(Add(entries, fabric, item));
        }
    }
    return Access::SetEntries(fabric, entries, request.subject);
}

class AccessControl final : public Cluster, private FabricTable::Delegate {
public:
    constexpr AccessControl() : Cluster(kRootEndpointId, kId) {}

private:
    void Init() override { static_cast<void>(Fabrics().AddFabricDelegate(this)); }

    Status Read(const ReadRequest& request, TLV::Writer& out) override {
        switch(request.attribute) {
        case kSubjectsPerEntry:
            return PutNumber(out, Access::kMaxSubjectsPerEntry);
        case kTargetsPerEntry:
            return PutNumber(out, Access::kMaxTargetsPerEntry);
        case kEntriesPerFabric:
            return PutNumber(out, Access::kMaxEntriesPerFabric);
        }
        // Whatever is not one of the limits above is answered with the list.
        out.StartArray();
        for(const Access::Entry& entry : Access::Entries()) {
            if(request.Shows(entry.fabric)) {
                PutEntry(out, TLV::kAnonymous, entry, request.Owns(entry.fabric));
            }
        }
        out.End();
        return Status::kSuccess;
    }

    Status Write(const WriteRequest& request) override {
        switch(WriteAcl(request)) {
        case Error::kNone:
            return Status::kSuccess;
        case Error::kInvalidArgument:
            return Status::kConstraintError;
        case Error::kNoMemory:
            return Status::kResourceExhausted;
        default:
            return Status::kFailure;
        }
    }

    // A removed fabric's entries are dropped without a call to the observer, so the list is marked
    // as changed here.
    void OnFabricRemoved(const FabricTable&, FabricIndex) override { Changed(kAcl); }
};

constinit AccessControl sServer;

} // namespace

Cluster& AccessControlServer() {
    return sServer;
}

void OnAccessEntryChanged(const Access::Entry& entry, Access::Change change,
                          const Subject& author) {
    enum Field : TLV::Tag {
        kAdminNodeId = 1,
        kAdminPasscodeId,
        kChangeType,
        kLatestValue
    };
    EventBuffer buffer;
    TLV::Writer fields(buffer);
    fields.StartStruct();
    // One of the two administrator fields is set and the other is null. Any author but a CASE one
    // counts as using a passcode, whose id is given as 0.
    if(author.authMode == AuthMode::kCase) {
        fields.PutUnsigned(kAdminNodeId, author.nodeId).PutNull(kAdminPasscodeId);
    } else {
        fields.PutNull(kAdminNodeId).PutUnsigned(kAdminPasscodeId, 0);
    }
    fields.PutUnsigned(kChangeType, static_cast<uint8_t>(change));
    PutEntry(fields, kLatestValue, entry, true);
    fields.PutUnsigned(kFabricIndexTag, entry.fabric).End();
    Events().Raise(sServer, kEntryChanged, EventPriority::kInfo, fields, entry.fabric);
    sServer.Changed(kAcl);
}

} // namespace chip::app::Clusters
