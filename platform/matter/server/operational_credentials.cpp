#include <algorithm>

#include "platform/matter/access/access_control.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/credentials/group_store.h"
#include "platform/matter/server/attestation.h"
#include "platform/matter/server/clusters.h"
#include "platform/matter/server/fail_safe.h"

namespace chip::app {
namespace {

using namespace Credentials;
using Request = FailSafe::Progress::Request;
using TLV::kAnonymous;

enum : AttributeId {
    kNocs = 0x0000,
    kFabrics = 0x0001,
    kSupportedFabrics = 0x0002,
    kCommissionedFabrics = 0x0003,
    kTrustedRootCertificates = kTrustedRoots.attribute,
    kCurrentFabricIndex = 0x0005,
};

enum : CommandId {
    kAttestationRequest = 0x00,
    kCertificateChainRequest = 0x02,
    kCsrRequest = 0x04,
    kAddNoc = 0x06,
    kUpdateNoc = 0x07,
    kNocResponse = 0x08,
    kUpdateFabricLabel = 0x09,
    kRemoveFabric = 0x0A,
    kAddTrustedRootCertificate = 0x0B,
};

enum class Outcome : uint8_t {
    kOk = 0,
    kInvalidPublicKey = 1,
    kInvalidNoc = 3,
    kMissingCsr = 4,
    kTableFull = 5,
    kInvalidAdminSubject = 6,
    kFabricConflict = 9,
    kLabelConflict = 10,
    kInvalidFabricIndex = 11,
};

/// The numbers above the last test vendor's are reserved, and 0 stands for the standard itself.
constexpr VendorId kMaxVendorId = 0xFFF4;

Status Refuse(Invocation& call, Outcome outcome) {
    call.Respond(kNocResponse).PutUnsigned(0, static_cast<uint8_t>(outcome));
    return Status::kSuccess;
}

Status Conclude(Invocation& call, FabricIndex fabric, CHIP_ERROR error) {
    LogFailure(LogModule::kFabrics, "Changing a fabric", error);
    if(Failed(error)) return Status::kFailure;
    call.Respond(kNocResponse)
        .PutUnsigned(0, static_cast<uint8_t>(Outcome::kOk))
        .PutUnsigned(1, fabric);
    return Status::kSuccess;
}

void PutNoc(const Fabric& fabric, const ReadRequest& request, TLV::Writer& out) {
    if(!request.Owns(fabric.index)) return;
    out.PutBytes(1, fabric.noc);
    if(fabric.icac.empty()) {
        out.PutNull(2);
    } else {
        out.PutBytes(2, fabric.icac);
    }
}

void PutDescriptor(const Fabric& fabric, TLV::Writer& out) {
    out.PutBytes(1, fabric.rootKey).PutUnsigned(2, fabric.vendorId);
    out.PutUnsigned(3, fabric.fabricId).PutUnsigned(4, fabric.nodeId).PutString(5, fabric.Label());
}

void PutFabrics(const ReadRequest& request, TLV::Writer& out) {
    out.StartArray();
    for(const Fabric& fabric : Fabrics().All()) {
        if(!request.Shows(fabric.index)) continue;
        out.StartStruct();
        if(request.attribute == kNocs) {
            PutNoc(fabric, request, out);
        } else {
            PutDescriptor(fabric, out);
        }
        out.PutUnsigned(kFabricIndexTag, fabric.index).End();
    }
    out.End();
}

void PutRoots(TLV::Writer& out) {
    out.StartArray();
    for(const Fabric& fabric : Fabrics().All()) {
        out.PutBytes(kAnonymous, fabric.root);
    }
    const FailSafe::Progress& progress = GetFailSafe().GetProgress();
    if(!progress.root.empty() && !progress.certified) out.PutBytes(kAnonymous, progress.root);
    out.End();
}

/// Gives `fabric` the certificates of the command, if they lead to its root and are for the key of
/// the last signing request.
Outcome Certify(Fabric& fabric, TLV::Element fields, const Crypto::P256Keypair& keypair) {
    const ByteSpan noc = fields[0].Bytes().value_or(ByteSpan());
    const ByteSpan icac = fields[1].Bytes().value_or(ByteSpan());
    const std::optional identity = VerifyChain(noc, icac, fabric.root);
    if(!identity || !fabric.noc.Assign(noc) || !fabric.icac.Assign(icac))
        return Outcome::kInvalidNoc;
    if(identity->publicKey != keypair.Pubkey() || Failed(keypair.Serialize(fabric.keypair))) {
        return Outcome::kInvalidPublicKey;
    }
    fabric.fabricId = identity->fabricId;
    fabric.nodeId = identity->nodeId;
    return Outcome::kOk;
}

CHIP_ERROR StoreIdentityKey(const Fabric& fabric, ByteSpan epochKey) {
    const std::optional key = GroupKey::Derive(fabric, epochKey, 0);
    CHIP_TRY(Require(key.has_value(), Error::kInternal));
    KeySet identityKeys{.id = kIdentityKeySetId, .keys = {}};
    identityKeys.keys.Add(*key);
    FabricGroups groups;
    groups.keySets.Add(identityKeys);
    return GroupData().Set(fabric.index, groups);
}

CHIP_ERROR Join(Fabric& fabric, ByteSpan identityKey, NodeId administrator, const Subject& author) {
    CHIP_TRY(Fabrics().AddPending(fabric));
    CHIP_ERROR error = StoreIdentityKey(fabric, identityKey);
    if(!Failed(error)) error = Access::AddAdministrator(fabric.index, administrator, author);
    if(Failed(error)) Fabrics().Revert();
    return error;
}

Status AddTrustedRoot(Invocation& call) {
    const std::optional root = call.fields[0].Bytes();
    if(!root) return Status::kInvalidCommand;
    if(!GetFailSafe().IsArmedBy(call.subject.fabricIndex)) return Status::kFailSafeRequired;

    FailSafe::Progress& progress = GetFailSafe().GetProgress();
    if(progress.certified) return Status::kConstraintError;
    if(!progress.root.empty()) {
        return Equal(progress.root, *root) ? Status::kSuccess : Status::kConstraintError;
    }
    const std::optional key = VerifyRoot(*root);
    if(!key || !progress.root.Assign(*root)) return Status::kInvalidCommand;
    progress.rootKey = *key;
    Model().Changed(kTrustedRoots);
    return Status::kSuccess;
}

Status AddNoc(Invocation& call) {
    const std::optional identityKey = call.fields[2].Bytes();
    const std::optional administrator = call.fields[3].Unsigned();
    const VendorId vendor = call.fields[4].Unsigned<VendorId>().value_or(0);
    if(!identityKey || identityKey->size() != Crypto::kSymmetricKeySize || !administrator ||
       vendor == 0 || vendor > kMaxVendorId || !call.session) {
        return Status::kInvalidCommand;
    }
    if(!GetFailSafe().IsArmedBy(call.subject.fabricIndex)) return Status::kFailSafeRequired;

    FailSafe::Progress& progress = GetFailSafe().GetProgress();
    if(progress.certified || progress.request == Request::kForUpdate)
        return Status::kConstraintError;
    if(progress.request == Request::kNone) return Refuse(call, Outcome::kMissingCsr);
    if(!Fabrics().HasRoom()) return Refuse(call, Outcome::kTableFull);
    if(!Access::IsValidCaseSubject(*administrator))
        return Refuse(call, Outcome::kInvalidAdminSubject);

    FabricDraft fabric;
    fabric.vendorId = vendor;
    fabric.root = progress.root;
    fabric.rootKey = progress.rootKey;
    const Outcome outcome = Certify(fabric, call.fields, progress.keypair);
    if(outcome != Outcome::kOk) return Refuse(call, outcome);
    for(const Fabric& other : Fabrics().All()) {
        if(other.fabricId == fabric.fabricId && other.rootKey == fabric.rootKey) {
            return Refuse(call, Outcome::kFabricConflict);
        }
    }

    const CHIP_ERROR error = Join(fabric, *identityKey, *administrator, call.subject);
    if(!Failed(error)) {
        progress.certified = true;
        GetFailSafe().SetFabric(fabric.index);
        if(call.subject.authMode == AuthMode::kPase)
            call.session->subject.fabricIndex = fabric.index;
    }
    return Conclude(call, fabric.index, error);
}

Status UpdateNoc(Invocation& call) {
    const Fabric* const current = Fabrics().Find(call.subject.fabricIndex);
    if(!current || !GetFailSafe().IsArmedBy(current->index)) return Status::kFailSafeRequired;

    FailSafe::Progress& progress = GetFailSafe().GetProgress();
    if(progress.certified || !progress.root.empty() || progress.request == Request::kForNewFabric) {
        return Status::kConstraintError;
    }
    if(progress.request == Request::kNone) return Refuse(call, Outcome::kMissingCsr);

    FabricDraft fabric{*current};
    const Outcome outcome = Certify(fabric, call.fields, progress.keypair);
    if(outcome != Outcome::kOk) return Refuse(call, outcome);
    if(fabric.fabricId != current->fabricId) return Refuse(call, Outcome::kInvalidNoc);

    const CHIP_ERROR error = Fabrics().UpdatePending(fabric);
    if(!Failed(error)) {
        progress.certified = true;
        // These sessions were made under the old name.
        Sessions().CloseFabric(fabric.index);
    }
    return Conclude(call, fabric.index, error);
}

Status UpdateLabel(Invocation& call) {
    const std::optional label = call.fields[0].String();
    if(!label) return Status::kInvalidCommand;
    if(label->size() > Fabric::kMaxLabelSize) return Status::kConstraintError;

    const FabricIndex own = call.subject.fabricIndex;
    for(const Fabric& other : Fabrics().All()) {
        if(other.index != own && !label->empty() && other.Label() == *label) {
            return Refuse(call, Outcome::kLabelConflict);
        }
    }
    return Conclude(call, own, Fabrics().SetLabel(own, *label));
}

Status RemoveFabric(Invocation& call) {
    const std::optional index = call.fields[0].Unsigned<FabricIndex>();
    if(!index) return Status::kInvalidCommand;
    if(!Fabrics().Find(*index)) return Refuse(call, Outcome::kInvalidFabricIndex);
    return Conclude(call, *index, Fabrics().Delete(*index));
}

class OperationalCredentialsServer final : public Cluster, private FabricTable::Delegate {
public:
    constexpr OperationalCredentialsServer()
        : Cluster(kRootEndpointId, kOperationalCredentialsId) {}

private:
    void Init() override { static_cast<void>(Fabrics().AddFabricDelegate(this)); }

    Status Read(const ReadRequest& request, TLV::Writer& out) override {
        switch(request.attribute) {
        case kNocs:
        case kFabrics:
            PutFabrics(request, out);
            break;
        case kSupportedFabrics:
            out.PutUnsigned(kAnonymous, kMaxFabrics);
            break;
        case kCommissionedFabrics:
            out.PutUnsigned(kAnonymous, Fabrics().FabricCount());
            break;
        case kTrustedRootCertificates:
            PutRoots(out);
            break;
        case kCurrentFabricIndex:
            out.PutUnsigned(kAnonymous, request.fabric);
            break;
        default:
            return Status::kUnsupportedAttribute;
        }
        return Status::kSuccess;
    }

    Status Invoke(Invocation& call) override {
        switch(call.command) {
        case kAttestationRequest:
            return Attestation::OnAttestationRequest(call);
        case kCertificateChainRequest:
            return Attestation::OnCertificateChainRequest(call);
        case kCsrRequest:
            return Attestation::OnCsrRequest(call);
        case kAddTrustedRootCertificate:
            return AddTrustedRoot(call);
        case kAddNoc:
            return AddNoc(call);
        case kUpdateNoc:
            return UpdateNoc(call);
        case kUpdateFabricLabel:
            return UpdateLabel(call);
        case kRemoveFabric:
            return RemoveFabric(call);
        default:
            return Status::kUnsupportedCommand;
        }
    }

    void OnFabricAdded(const FabricTable&, FabricIndex) override { Publish(); }
    void OnFabricUpdated(const FabricTable&, FabricIndex) override { Publish(); }
    void OnFabricRemoved(const FabricTable&, FabricIndex) override { Publish(); }

    void Publish() const {
        for(const AttributeId id :
            {kNocs, kFabrics, kCommissionedFabrics, kTrustedRootCertificates}) {
            Changed(id);
        }
    }
};

} // namespace

Cluster& OperationalCredentials() {
    static constinit OperationalCredentialsServer server;
    return server;
}

} // namespace chip::app
