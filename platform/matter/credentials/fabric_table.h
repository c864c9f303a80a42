#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/matter/core/bounded_list.h"
#include "platform/matter/core/error.h"
#include "platform/matter/core/ids.h"
#include "platform/matter/core/span.h"
#include "platform/matter/credentials/certificate.h"

namespace chip {

inline constexpr size_t kMaxFabrics = 5;

/// This node's membership of one fabric.
struct Fabric {
    static constexpr uint16_t kMaxLabelSize = 32;

    using Certificate = BoundedList<uint8_t, Credentials::kMaxCertificateSize>;

    bool InUse() const { return index != kUndefinedFabricIndex; }
    CharSpan Label() const { return {label.begin(), label.size()}; }

    FabricIndex index = kUndefinedFabricIndex;
    VendorId vendorId = {};
    FabricId fabricId = 0;
    NodeId nodeId = 0;
    /// The short name of the fabric in DNS-SD and in key derivation, most significant byte first.
    std::array<uint8_t, 8> compressedId = {};
    Crypto::P256PublicKey rootKey = {};
    Certificate root;
    /// Empty if the root signed `noc` itself.
    Certificate icac;
    Certificate noc;
    /// The serialised key pair that belongs to `noc`.
    std::array<uint8_t, Crypto::kP256SerializedKeypairSize> keypair = {};
    BoundedList<char, kMaxLabelSize> label;
};

/// A copy to work on, which does not leave its private key behind on the stack.
struct FabricDraft : Fabric {
    ~FabricDraft() { Crypto::ClearSecretData(keypair); }
};

/// A range, and its own iterator, over the places that hold a fabric. It stands in for
/// std::views::filter, which clang 14 cannot compile.
class FabricsInUse {
public:
    struct End {};

    explicit FabricsInUse(std::span<const Fabric> places) : mRest(places) {
        while(!mRest.empty() && !mRest.front().InUse()) {
            mRest = mRest.subspan(1);
        }
    }

    FabricsInUse begin() const { return *this; }
    End end() const { return {}; }

    const Fabric& operator*() const { return mRest.front(); }
    void operator++() { *this = FabricsInUse(mRest.subspan(1)); }
    bool operator==(End) const { return mRest.empty(); }

private:
    std::span<const Fabric> mRest;
};

/// The fabrics that the node belongs to.
///
/// A fabric that is added or updated is in use at once, but only Commit() makes the change last:
/// Revert() or a power cut undoes it. One such change can be pending at a time.
class FabricTable {
public:
    /// Told of every change. Whoever stores something for a fabric erases it in OnFabricRemoved,
    /// which is also called when an addition is reverted, and at start-up for a fabric whose
    /// addition or removal a power cut interrupted.
    class Delegate {
    public:
        virtual ~Delegate() = default;

        virtual void FabricWillBeRemoved(const FabricTable&, FabricIndex) {}
        virtual void OnFabricRemoved(const FabricTable&, FabricIndex) {}
        virtual void OnFabricCommitted(const FabricTable&, FabricIndex) {}
        /// The fabric's certificates or label have changed, or changed back.
        virtual void OnFabricUpdated(const FabricTable&, FabricIndex) {}
        virtual void OnFabricAdded(const FabricTable&, FabricIndex) {}

    private:
        friend class FabricTable;
        Delegate* mNext = nullptr;
    };

    /// Loads the committed fabrics.
    CHIP_ERROR Init();

    /// Removes what a power cut left half done. Call it once the delegates that store are added.
    void DiscardUnfinished();

    /// Delegates are called in the order of their addition, and stay for the whole run.
    CHIP_ERROR AddFabricDelegate(Delegate* delegate);

    /// The fabrics in use, a pending one included: `for(const Fabric& fabric : Fabrics().All())`.
    FabricsInUse All() const { return FabricsInUse(mFabrics); }
    uint8_t FabricCount() const;
    const Fabric* Find(FabricIndex index) const;

    /// Whether there is a place for another fabric.
    bool HasRoom() const;

    /// Adds a fabric, and fills in its index and compressed identifier.
    CHIP_ERROR AddPending(Fabric& fabric);

    /// Replaces the fabric that has the same index.
    CHIP_ERROR UpdatePending(const Fabric& fabric);

    /// Makes the pending change, if any, last, along with everything else in the storage.
    CHIP_ERROR Commit();
    void Revert();

    /// Takes effect, and lasts, at once.
    CHIP_ERROR SetLabel(FabricIndex index, std::string_view text);

    CHIP_ERROR Delete(FabricIndex index);
    void DeleteAllFabrics();

private:
    /// The one stored record that decides which fabrics exist. A place that has an index but is not
    /// committed marks a fabric that may have left data in the storage.
    struct Directory {
        struct Place {
            FabricIndex index = kUndefinedFabricIndex;
            /// Not a bool, since the storage can hand back any byte.
            uint8_t committed = false;
        };

        FabricIndex lastIndex = kUndefinedFabricIndex;
        std::array<Place, kMaxFabrics> places = {};
    };

    size_t PlaceOf(FabricIndex index) const;
    FabricIndex NextIndex() const;
    CHIP_ERROR SetPlace(size_t place, Directory::Place value);
    CHIP_ERROR Load(size_t place);
    CHIP_ERROR Store(const Fabric& fabric);
    void Purge(size_t place);
    void Notify(void (Delegate::*event)(const FabricTable&, FabricIndex), FabricIndex index) const;

    Delegate* mDelegates = nullptr;
    Directory mDirectory;
    std::array<Fabric, kMaxFabrics> mFabrics = {};
    FabricIndex mPending = kUndefinedFabricIndex;
};

/// The node's table. Like the whole stack, it is used only under the stack lock.
FabricTable& Fabrics();

} // namespace chip
