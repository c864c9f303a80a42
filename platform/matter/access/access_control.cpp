/*
 * Keeps the access rules of all fabrics in one flat list in memory, with a stored copy per fabric
 * in the key-value store. Init() fills the list from the store and registers the eraser, after
 * which Check() answers from memory alone. A change goes through SetEntries(), which writes the
 * store, then replaces the fabric's entries in memory, and then tells the observer. Init() must
 * come before the first change, since it sets the observer.
 */
#include "platform/matter/access/access_control.h"

#include "platform/matter/core/logging.h"
#include "platform/matter/credentials/fabric_table.h"
#include "platform/matter/device/key_value_store.h"

namespace chip::Access {
namespace {

using DeviceLayer::PersistedStorage::KeyValueStoreMgr;
using DeviceLayer::PersistedStorage::StorageKey;

/// A fabric's list is stored as one value, in its wire form, so it changes all at once.
constexpr size_t kMaxEncodedEntrySize = 100;
using StoredList = std::array<uint8_t, 2 + kMaxEntriesPerFabric * kMaxEncodedEntrySize>;

constinit BoundedList<Entry, kMaxFabrics * kMaxEntriesPerFabric> sEntries;
constinit Observer sObserver = nullptr;

// The index is written in hexadecimal, so fabric 10 has the key `f/a/ac`.
StorageKey KeyOf(FabricIndex fabric) {
    return StorageKey("f/%x/ac", fabric);
}

void Forget(FabricIndex fabric) {
    sEntries.RemoveIf([fabric](const Entry& entry) { return entry.fabric == fabric; });
}

/// What cannot be read grants nothing, and the other fabrics are still served.
CHIP_ERROR Load(FabricIndex fabric) {
    // Room for 2 + 4 * 100 = 402 bytes, the same as in Save(), so a list that fitted when it was
    // saved fits here too.
    StoredList buffer;
    MutableByteSpan stored = buffer;
    CHIP_TRY(KeyValueStoreMgr().Get(KeyOf(fabric), stored));
    for(const TLV::Element fields : TLV::Element::Parse(stored)) {
        Entry entry;
        entry.fabric = fabric;
        CHIP_TRY(entry.Decode(fields));
        CHIP_TRY(Require(sEntries.Add(entry), Error::kNoMemory));
    }
    return Error::kNone;
}

CHIP_ERROR Save(FabricIndex fabric, const EntryList& entries) {
    StoredList buffer;
    TLV::Writer out(buffer);
    out.StartArray();
    for(const Entry& entry : entries) {
        entry.Encode(out.StartStruct());
        out.End();
    }
    CHIP_TRY(Require(out.End().Ok(), Error::kBufferTooSmall));
    return KeyValueStoreMgr().Put(KeyOf(fabric), out.Encoded());
}

// Compares by position. Taking B out of {A, B, C} leaves {A, C}, which reports C as changed at
// position 1 and C as removed at position 2.
void ReportDifferences(std::span<const Entry> before, std::span<const Entry> after,
                       const Subject& author) {
    for(size_t i = 0; i < std::max(before.size(), after.size()); i++) {
        if(i >= before.size()) {
            sObserver(after[i], Change::kAdded, author);
        } else if(i >= after.size()) {
            sObserver(before[i], Change::kRemoved, author);
        } else if(before[i] != after[i]) {
            sObserver(after[i], Change::kChanged, author);
        }
    }
}

class Eraser final : public FabricTable::Delegate {
    void OnFabricRemoved(const FabricTable&, FabricIndex fabric) override {
        Forget(fabric);
        const CHIP_ERROR error = KeyValueStoreMgr().Delete(KeyOf(fabric));
        // A fabric may have no stored list, so a missing value is not logged as a failure.
        if(error != Error::kValueNotFound) {
            LogFailure(LogModule::kAccessControl, "Erasing a list", error);
        }
    }
};

constinit Eraser sEraser;

} // namespace

CHIP_ERROR Init(Observer observer) {
    sObserver = observer;
    for(const Fabric& fabric : Fabrics().All()) {
        LogFailure(LogModule::kAccessControl, "Loading a list", Load(fabric.index));
    }
    return Fabrics().AddFabricDelegate(&sEraser);
}

bool Check(const Subject& subject, const Resource& resource, Privilege privilege) {
    return subject.authMode == AuthMode::kPase ||
           std::ranges::any_of(sEntries, [&](const Entry& entry) {
               return entry.Grants(subject, resource, privilege);
           });
}

std::span<const Entry> Entries() {
    return sEntries;
}

EntryList EntriesOf(FabricIndex fabric) {
    EntryList entries;
    for(const Entry& entry : sEntries) {
        if(entry.fabric == fabric) entries.Add(entry);
    }
    return entries;
}

CHIP_ERROR SetEntries(FabricIndex fabric, const EntryList& entries, const Subject& author) {
    // Storing comes first, so a failed write returns with the list in memory untouched.
    CHIP_TRY(Save(fabric, entries));
    // This has to be a copy taken before Forget(), which removes the same entries from `sEntries`.
    const EntryList before = EntriesOf(fabric);
    Forget(fabric);
    for(const Entry& entry : entries) {
        sEntries.Add(entry);
    }
    ReportDifferences(before, entries, author);
    return Error::kNone;
}

CHIP_ERROR AddAdministrator(FabricIndex fabric, NodeId subject, const Subject& author) {
    // This entry does not pass through Decode(), so its subject is checked here.
    CHIP_TRY(Require(IsValidCaseSubject(subject), Error::kInvalidArgument));
    Entry entry = {fabric, Privilege::kAdminister, AuthMode::kCase, {}, {}};
    entry.subjects.Add(subject);
    EntryList entries;
    entries.Add(entry);
    return SetEntries(fabric, entries, author);
}

} // namespace chip::Access
