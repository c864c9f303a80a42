/*
 * Keeps the node's fabrics in memory and in step with the storage. The directory and the array of
 * fabrics share their places: entry 2 of one describes entry 2 of the other. A change is made in
 * memory first and remembered in mPending, until Commit() stores it or Revert() takes it back. At
 * start-up Init() comes first, then the delegates are added, then DiscardUnfinished() runs, so
 * that they hear of what it removes. Every removal ends in Purge().
 */
#include "platform/matter/credentials/fabric_table.h"

#include <algorithm>
#include <utility>

#include "platform/matter/core/bytes.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/device/key_value_store.h"

namespace chip {
namespace {

using DeviceLayer::PersistedStorage::KeyValueStoreMgr;
using DeviceLayer::PersistedStorage::StorageKey;

constexpr FabricIndex kMaxFabricIndex = 254;
constexpr char kDirectoryKey[] = "g/fidx";

// A fabric is one stored value, so that its key and its certificates change together or not at all.
static_assert(sizeof(Fabric) == 1440);

StorageKey KeyOf(FabricIndex index) {
    return StorageKey("f/%x/n", index);
}

CHIP_ERROR CompressId(Fabric& fabric) {
    std::array<uint8_t, sizeof(FabricId)> salt;
    // The salt is the fabric identifier with its most significant byte first. The key material
    // leaves out the first byte of the root key, which only marks the form of the point.
    ByteWriter(salt).PutBigEndian<FabricId>(fabric.fabricId);
    return Crypto::HKDF_sha::HKDF_SHA256(ByteSpan(fabric.rootKey).subspan(1), salt,
                                         AsBytes("CompressedFabric"), fabric.compressedId);
}

/// Tells a value that is lost for good from one that could not be read this time.
bool IsLost(CHIP_ERROR error) {
    return error == Error::kValueNotFound || error == Error::kIntegrityCheckFailed;
}

} // namespace

FabricTable& Fabrics() {
    static constinit FabricTable table;
    return table;
}

CHIP_ERROR FabricTable::Init() {
    static_assert(sizeof(Directory) == 1 + 2 * kMaxFabrics);
    const CHIP_ERROR found = KeyValueStoreMgr().GetObject(kDirectoryKey, mDirectory);
    // A directory that is missing, as on a first start, or damaged does not stop the node. Any
    // other error does, before a fabric is touched.
    if(!IsLost(found)) CHIP_TRY(found);

    for(size_t place = 0; place < kMaxFabrics; place++) {
        if(!mDirectory.places[place].committed) continue;
        const CHIP_ERROR loaded = Load(place);
        LogFailure(LogModule::kFabrics, "Loading a fabric", loaded);
        // Changed in memory only, which is enough for DiscardUnfinished() to purge the place.
        // After a passing read error the mark stays, so the stored fabric is kept for another
        // start.
        if(IsLost(loaded)) mDirectory.places[place].committed = false;
    }
    return Error::kNone;
}

void FabricTable::DiscardUnfinished() {
    for(size_t place = 0; place < kMaxFabrics; place++) {
        const auto [index, committed] = mDirectory.places[place];
        // A pending addition carries the same mark, so this must not run once one has begun.
        if(index != kUndefinedFabricIndex && !committed) Purge(place);
    }
}

CHIP_ERROR FabricTable::AddFabricDelegate(Delegate* delegate) {
    CHIP_TRY(Require(delegate != nullptr, Error::kInvalidArgument));
    Delegate** link = &mDelegates;
    // Stops at the end of the list or at the delegate itself. In the second case the assignment
    // below changes nothing, so adding a delegate twice does not make a loop.
    while(*link && *link != delegate) {
        link = &(*link)->mNext;
    }
    *link = delegate;
    return Error::kNone;
}

uint8_t FabricTable::FabricCount() const {
    return static_cast<uint8_t>(std::ranges::count_if(mFabrics, &Fabric::InUse));
}

const Fabric* FabricTable::Find(FabricIndex index) const {
    for(const Fabric& fabric : All()) {
        if(fabric.index == index) return &fabric;
    }
    return nullptr;
}

bool FabricTable::HasRoom() const {
    // A free place is one whose directory entry has no index. A fabric that could not be loaded or
    // erased still takes up its place.
    return PlaceOf(kUndefinedFabricIndex) < kMaxFabrics;
}

CHIP_ERROR FabricTable::AddPending(Fabric& fabric) {
    CHIP_TRY(Require(mPending == kUndefinedFabricIndex, Error::kIncorrectState));
    CHIP_TRY(Require(HasRoom(), Error::kNoMemory));
    CHIP_TRY(CompressId(fabric));

    // The mark comes first, so that whatever is stored for the fabric can always be found again.
    const size_t place = PlaceOf(kUndefinedFabricIndex);
    // SetPlace() writes the whole directory, so the new lastIndex is stored along with the mark.
    // If that fails, the index is merely skipped next time.
    fabric.index = mDirectory.lastIndex = NextIndex();
    CHIP_TRY(SetPlace(place, {.index = fabric.index, .committed = false}));

    mFabrics[place] = fabric;
    mPending = fabric.index;
    Notify(&Delegate::OnFabricAdded, fabric.index);
    return Error::kNone;
}

CHIP_ERROR FabricTable::UpdatePending(const Fabric& fabric) {
    CHIP_TRY(Require(mPending == kUndefinedFabricIndex, Error::kIncorrectState));
    CHIP_TRY(Require(Find(fabric.index), Error::kNotFound));

    // The storage keeps the old version until Commit(), which is what lets Revert() load it again.
    mFabrics[PlaceOf(fabric.index)] = fabric;
    mPending = fabric.index;
    Notify(&Delegate::OnFabricUpdated, fabric.index);
    return Error::kNone;
}

CHIP_ERROR FabricTable::Commit() {
    const FabricIndex index = mPending;
    const Fabric* const pending = Find(index);
    if(pending) CHIP_TRY(Store(*pending));
    // The fabric has to be in the storage before the directory calls it committed. The flush also
    // happens with no change pending, for the sake of other stored values. On an error mPending
    // stays set, so the caller can still commit again or revert.
    CHIP_TRY(KeyValueStoreMgr().Flush());
    if(!pending) return Error::kNone;

    const size_t place = PlaceOf(index);
    // An update finds its place already committed; replacing the one stored value was the whole
    // change.
    if(!mDirectory.places[place].committed) {
        CHIP_TRY(SetPlace(place, {.index = index, .committed = true}));
    }

    mPending = kUndefinedFabricIndex;
    Notify(&Delegate::OnFabricCommitted, index);
    return Error::kNone;
}

void FabricTable::Revert() {
    const FabricIndex index = std::exchange(mPending, kUndefinedFabricIndex);
    if(index == kUndefinedFabricIndex) return;

    const size_t place = PlaceOf(index);
    // A committed place means that the change was an update, so the old version is read back.
    // Otherwise it was an addition, which is removed altogether.
    if(mDirectory.places[place].committed) {
        LogFailure(LogModule::kFabrics, "Restoring a fabric", Load(place));
        Notify(&Delegate::OnFabricUpdated, index);
    } else {
        Purge(place);
    }
}

CHIP_ERROR FabricTable::SetLabel(FabricIndex index, std::string_view text) {
    CHIP_TRY(Require(Find(index), Error::kNotFound));
    decltype(Fabric::label) label;
    CHIP_TRY(Require(label.Assign(text), Error::kInvalidStringLength));

    const size_t place = PlaceOf(index);
    // Only the label of the stored copy is changed. A pending addition skips this, and its label
    // is stored by Commit() with the rest.
    if(mDirectory.places[place].committed) {
        // The fabric in memory may hold an update that must not be stored yet.
        FabricDraft stored;
        CHIP_TRY(KeyValueStoreMgr().GetExactly(KeyOf(index), MutableBytesOf<Fabric>(stored)));
        stored.label = label;
        CHIP_TRY(Store(stored));
    }
    mFabrics[place].label = label;
    Notify(&Delegate::OnFabricUpdated, index);
    return Error::kNone;
}

CHIP_ERROR FabricTable::Delete(FabricIndex index) {
    CHIP_TRY(Require(Find(index), Error::kNotFound));
    const size_t place = PlaceOf(index);
    // From here on a power cut leaves a mark that DiscardUnfinished() acts on. If this write
    // fails, the fabric stays as it was.
    CHIP_TRY(SetPlace(place, {.index = index, .committed = false}));

    if(mPending == index) mPending = kUndefinedFabricIndex;
    // Comes before Purge(), so that delegates can still find the fabric in the table.
    Notify(&Delegate::FabricWillBeRemoved, index);
    Purge(place);
    return Error::kNone;
}

void FabricTable::DeleteAllFabrics() {
    mPending = kUndefinedFabricIndex;
    for(size_t place = 0; place < kMaxFabrics; place++) {
        const FabricIndex index = mDirectory.places[place].index;
        if(index == kUndefinedFabricIndex) continue;
        // Unlike in Delete(), the fabric loses its access even if the storage fails.
        LogFailure(LogModule::kFabrics, "Deleting a fabric", SetPlace(place, {.index = index}));
        Notify(&Delegate::FabricWillBeRemoved, index);
        Purge(place);
    }
}

// Gives kMaxFabrics if no place has the index. Asked for kUndefinedFabricIndex, it gives the first
// free place.
size_t FabricTable::PlaceOf(FabricIndex index) const {
    const auto place = std::ranges::find(mDirectory.places, index, &Directory::Place::index);
    return static_cast<size_t>(place - mDirectory.places.begin());
}

// Indices go round, so that a peer does not take a new fabric for one that was just removed.
FabricIndex FabricTable::NextIndex() const {
    FabricIndex index = mDirectory.lastIndex;
    do {
        // Stays within 1 to 254: 253 is followed by 254, and 254 by 1. The loop ends because at
        // most 5 of these indices are taken.
        index = static_cast<FabricIndex>(index % kMaxFabricIndex + 1);
    } while(PlaceOf(index) < kMaxFabrics);
    return index;
}

CHIP_ERROR FabricTable::SetPlace(size_t place, Directory::Place value) {
    // Works on a copy, so that the directory in memory changes only once the storage has taken the
    // new one.
    Directory changed = mDirectory;
    changed.places[place] = value;
    CHIP_TRY(KeyValueStoreMgr().Put(kDirectoryKey, BytesOf(changed)));
    CHIP_TRY(KeyValueStoreMgr().Flush());
    mDirectory = changed;
    return Error::kNone;
}

CHIP_ERROR FabricTable::Load(size_t place) {
    const FabricIndex index = mDirectory.places[place].index;
    Fabric& fabric = mFabrics[place];
    CHIP_ERROR error = KeyValueStoreMgr().GetExactly(KeyOf(index), MutableBytesOf(fabric));
    // A value that names another index does not belong under this key and counts as damaged.
    if(!Failed(error)) error = Require(fabric.index == index, Error::kIntegrityCheckFailed);
    // A failed read may have filled in part of the fabric, private key included. Clearing it also
    // keeps the place out of All().
    if(Failed(error)) Crypto::ClearSecretData(MutableBytesOf(fabric));
    return error;
}

CHIP_ERROR FabricTable::Store(const Fabric& fabric) {
    return KeyValueStoreMgr().Put(KeyOf(fabric.index), BytesOf(fabric));
}

// The mark goes last, so that the next start finishes what a power cut interrupts here.
void FabricTable::Purge(size_t place) {
    const FabricIndex index = mDirectory.places[place].index;
    LogProgress(LogModule::kFabrics, "Removing fabric %u", index);
    // Cleared before the delegates are told, so in OnFabricRemoved the table no longer finds the
    // fabric.
    Crypto::ClearSecretData(MutableBytesOf(mFabrics[place]));
    Notify(&Delegate::OnFabricRemoved, index);

    CHIP_ERROR error = KeyValueStoreMgr().Delete(KeyOf(index));
    // A value that was never stored counts as erased, as when an addition is reverted before
    // Commit(). After any other error the directory entry stays, and with it the place.
    if(!Failed(error) || error == Error::kValueNotFound) error = SetPlace(place, {});
    LogFailure(LogModule::kFabrics, "Erasing a fabric", error);
}

void FabricTable::Notify(void (Delegate::*event)(const FabricTable&, FabricIndex),
                         FabricIndex index) const {
    for(Delegate* delegate = mDelegates; delegate; delegate = delegate->mNext) {
        (delegate->*event)(*this, index);
    }
}

} // namespace chip
