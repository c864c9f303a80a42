#include "platform/matter/secure_channel/case.h"

#include <algorithm>

#include "platform/matter/core/bytes.h"
#include "platform/matter/credentials/group_store.h"

namespace chip::SecureChannel {
namespace {

using namespace Crypto;

constexpr size_t kCheckSize = 16;
constexpr size_t kResumptionIdSize = 16;

namespace Sigma1 {
enum : TLV::Tag {
    kRandom = 1,
    kSessionId,
    kDestination,
    kEphemeralKey,
    kParameters
};
} // namespace Sigma1
namespace Sigma2 {
enum : TLV::Tag {
    kRandom = 1,
    kSessionId,
    kEphemeralKey,
    kProof,
    kParameters
};
} // namespace Sigma2
namespace Sigma3 {
enum : TLV::Tag {
    kProof = 1
};
} // namespace Sigma3
/// The encrypted part of Sigma2 and Sigma3.
namespace Proof {
enum : TLV::Tag {
    kNoc = 1,
    kIcac,
    kSignature,
    kResumptionId
};
} // namespace Proof
/// What the signature in a proof covers, after the same two certificates.
namespace Signed {
enum : TLV::Tag {
    kSignerKey = 3,
    kVerifierKey
};
} // namespace Signed

/// An initiator draws a new random for every handshake, so a Sigma1 whose random has been heard
/// before is a recording, which could otherwise keep the responders busy for as long as it is
/// repeated. Only Sigma1s that name one of the node's fabrics are noted, so that nobody without the
/// identity key can push the honest ones out.
class HeardRandoms {
public:
    /// Notes the random, unless it has been heard before.
    bool IsNew(ByteSpan random) {
        const auto mark = ByteReader(random).Read<uint64_t>();
        if(std::ranges::count(mMarks, mark) != 0) return false;
        mMarks[mNext] = mark;
        mNext = (mNext + 1) % mMarks.size();
        return true;
    }

private:
    /// The first bytes of each random, which nobody without the identity key can choose.
    std::array<uint64_t, 32> mMarks = {};
    size_t mNext = 0;
};

constinit HeardRandoms gHeardRandoms;

// These hold nothing from one message to the next. They are not on the stack because the
// arithmetic on the curve needs it.
constinit std::array<uint8_t, kMaxPayloadSize> gProof = {};
constinit std::array<uint8_t, kMaxPayloadSize> gScratch = {};

TLV::Writer StartWithCertificates(MutableByteSpan buffer, ByteSpan noc, ByteSpan icac) {
    TLV::Writer out(buffer);
    out.StartStruct().PutBytes(Proof::kNoc, noc);
    if(!icac.empty()) out.PutBytes(Proof::kIcac, icac);
    return out;
}

ByteSpan SignedData(ByteSpan noc, ByteSpan icac, ByteSpan signerKey, ByteSpan verifierKey) {
    return StartWithCertificates(gScratch, noc, icac)
        .PutBytes(Signed::kSignerKey, signerKey)
        .PutBytes(Signed::kVerifierKey, verifierKey)
        .End()
        .Encoded();
}

/// How an initiator that has the identity key names this node in the fabric.
bool IsDestination(ByteSpan destination, const Fabric& fabric, ByteSpan key, ByteSpan random) {
    ByteWriter out(gScratch);
    out.PutBytes(random).PutBytes(fabric.rootKey);
    out.Put<FabricId>(fabric.fabricId).Put<NodeId>(fabric.nodeId);
    Sha256Digest expected;
    return !Failed(HMAC_sha::HMAC_SHA256(key, out.Written(), expected)) &&
           IsBufferContentEqualConstantTime(expected, destination);
}

} // namespace

void CaseResponder::OnRequest(Exchange& exchange, const Message& sigma1) {
    const CHIP_ERROR error = OnSigma1(exchange, sigma1.payload);
    if(!Failed(error)) return;
    Refuse(exchange, sigma1, error);
    Forget();
}

void CaseResponder::Abandon() {
    if(mExchange) mExchange->Close();
    Forget();
}

void CaseResponder::OnMessage(Exchange& exchange, const Message& message) {
    const CHIP_ERROR error =
        Is(message, Opcode::kSigma3) ? OnSigma3(exchange, message.payload) : Error::kIncorrectState;
    if(Failed(error)) Refuse(exchange, message, error);
    Forget();
}

void CaseResponder::OnFailure(Exchange&) {
    Forget();
}

CHIP_ERROR CaseResponder::OnSigma1(Exchange& exchange, ByteSpan payload) {
    const TLV::Element sigma1 = TLV::Element::Parse(payload);
    const std::optional initiatorRandom = BytesOfSize(sigma1[Sigma1::kRandom], kRandomSize);
    const std::optional destination = BytesOfSize(sigma1[Sigma1::kDestination], kSha256Size);
    const std::optional peerKey = BytesOfSize(sigma1[Sigma1::kEphemeralKey], kP256PointSize);
    CHIP_TRY(Require(initiatorRandom && destination && peerKey, Error::kMalformed));
    CHIP_TRY(Begin(exchange, sigma1[Sigma1::kSessionId], sigma1[Sigma1::kParameters]));
    CHIP_TRY(mTranscript.AddData(payload));

    const Fabric* const fabric = FindDestination(*initiatorRandom, *destination);
    CHIP_TRY(Require(fabric, Error::kNotFound));
    CHIP_TRY(Require(gHeardRandoms.IsNew(*initiatorRandom), Error::kDuplicateKeyId));
    exchange.Acknowledge();

    std::ranges::copy(*peerKey, mPeerEphemeralKey.begin());
    CHIP_TRY(AgreeOnSecret());
    std::array<uint8_t, kRandomSize> random;
    CHIP_TRY(DRBG_get_bytes(random));
    MutableByteSpan proof = gProof;
    CHIP_TRY(Prove(*fabric, random, proof));

    TLV::Writer sigma2(gScratch);
    sigma2.StartStruct()
        .PutBytes(Sigma2::kRandom, random)
        .PutUnsigned(Sigma2::kSessionId, mLocalId)
        .PutBytes(Sigma2::kEphemeralKey, mEphemeralKey)
        .PutBytes(Sigma2::kProof, proof);
    PutParameters(sigma2, Sigma2::kParameters);
    CHIP_TRY(mTranscript.AddData(sigma2.End().Encoded()));
    return Reply(exchange, Opcode::kSigma2, sigma2);
}

const Fabric* CaseResponder::FindDestination(ByteSpan initiatorRandom, ByteSpan destination) {
    using namespace Credentials;
    for(const Fabric& fabric : Fabrics().All()) {
        const KeySet* const identityKeys =
            GroupData().Of(fabric.index).FindKeySet(kIdentityKeySetId);
        if(!identityKeys) continue;
        for(const GroupKey& candidate : identityKeys->keys) {
            if(!IsDestination(destination, fabric, candidate.key, initiatorRandom)) continue;
            std::ranges::copy(candidate.key, mIdentityKey.begin());
            mFabric = fabric.index;
            mLocalNodeId = fabric.nodeId;
            return &fabric;
        }
    }
    return nullptr;
}

CHIP_ERROR CaseResponder::AgreeOnSecret() {
    P256Keypair ephemeral;
    CHIP_TRY(ephemeral.Initialize());
    mEphemeralKey = ephemeral.Pubkey();
    return ephemeral.ECDH_derive_secret(mPeerEphemeralKey, mSecret);
}

CHIP_ERROR CaseResponder::Prove(const Fabric& fabric, ByteSpan random, MutableByteSpan& encrypted) {
    P256Keypair keypair;
    P256Signature signature;
    CHIP_TRY(keypair.Deserialize(fabric.keypair));
    CHIP_TRY(keypair.ECDSA_sign_msg(
        SignedData(fabric.noc, fabric.icac, mEphemeralKey, mPeerEphemeralKey), signature));

    std::array<uint8_t, kResumptionIdSize> resumptionId;
    CHIP_TRY(DRBG_get_bytes(resumptionId));
    const MutableByteSpan proof =
        StartWithCertificates(encrypted.first(encrypted.size() - kCheckSize), fabric.noc,
                              fabric.icac)
            .PutBytes(Proof::kSignature, signature)
            .PutBytes(Proof::kResumptionId, resumptionId)
            .End()
            .Encoded();
    encrypted = encrypted.first(proof.size() + kCheckSize);

    SymmetricKey key;
    CHIP_TRY(DeriveKey("Sigma2", {random, mEphemeralKey}, key));
    return AES_CCM_encrypt(proof, {}, key, AsBytes("NCASE_Sigma2N"), proof,
                           encrypted.last(kCheckSize));
}

CHIP_ERROR CaseResponder::OnSigma3(Exchange& exchange, ByteSpan payload) {
    // The fabric may have been removed, or the node renamed, since Sigma1.
    const Fabric* const fabric = Fabrics().Find(mFabric);
    CHIP_TRY(Require(fabric && fabric->nodeId == mLocalNodeId, Error::kNotFound));
    exchange.Acknowledge();

    Subject peer;
    const std::optional proof = TLV::Element::Parse(payload)[Sigma3::kProof].Bytes();
    CHIP_TRY(CheckProof(*fabric, proof.value_or(ByteSpan()), peer));

    Salt buffer;
    MutableByteSpan salt = buffer;
    CHIP_TRY(mTranscript.AddData(payload));
    CHIP_TRY(MakeSalt({}, salt));
    return Establish(exchange, mSecret, salt, peer, mLocalNodeId);
}

CHIP_ERROR CaseResponder::CheckProof(const Fabric& fabric, ByteSpan encrypted, Subject& peer) {
    CHIP_TRY(Require(encrypted.size() > kCheckSize && encrypted.size() <= gProof.size(),
                     Error::kMalformed));
    const MutableByteSpan plain = std::span(gProof).first(encrypted.size() - kCheckSize);
    SymmetricKey key;
    CHIP_TRY(DeriveKey("Sigma3", {}, key));
    CHIP_TRY(AES_CCM_decrypt(encrypted.first(plain.size()), {}, encrypted.last(kCheckSize), key,
                             AsBytes("NCASE_Sigma3N"), plain));

    const TLV::Element proof = TLV::Element::Parse(plain);
    const ByteSpan noc = proof[Proof::kNoc].Bytes().value_or(ByteSpan());
    const ByteSpan icac = proof[Proof::kIcac].Bytes().value_or(ByteSpan());
    const ByteSpan signature = proof[Proof::kSignature].Bytes().value_or(ByteSpan());

    const std::optional identity = Credentials::VerifyChain(noc, icac, fabric.root);
    CHIP_TRY(Require(identity && identity->fabricId == fabric.fabricId, Error::kAccessDenied));
    CHIP_TRY(identity->publicKey.ECDSA_validate_msg_signature(
        SignedData(noc, icac, mPeerEphemeralKey, mEphemeralKey), signature));

    peer = {
        .authMode = AuthMode::kCase,
        .fabricIndex = fabric.index,
        .nodeId = identity->nodeId,
        .cats = identity->cats,
    };
    return Error::kNone;
}

CHIP_ERROR CaseResponder::MakeSalt(std::initializer_list<ByteSpan> extra,
                                   MutableByteSpan& salt) const {
    Sha256Digest transcript;
    CHIP_TRY(HashTranscript(transcript));

    ByteWriter out(salt);
    out.PutBytes(mIdentityKey);
    for(const ByteSpan part : extra) {
        out.PutBytes(part);
    }
    salt = out.PutBytes(transcript).Written();
    return out.Status();
}

CHIP_ERROR CaseResponder::DeriveKey(CharSpan name, std::initializer_list<ByteSpan> extra,
                                    SymmetricKey& key) const {
    Salt buffer;
    MutableByteSpan salt = buffer;
    CHIP_TRY(MakeSalt(extra, salt));
    return HKDF_sha::HKDF_SHA256(mSecret, salt, AsBytes(name), key);
}

void CaseResponder::Forget() {
    mExchange = nullptr;
    ClearSecretData(mSecret);
    ClearSecretData(mIdentityKey);
}

} // namespace chip::SecureChannel
