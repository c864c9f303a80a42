/*
 * Plays the responder's part in SPAKE2+, where both sides prove knowledge of a passcode without
 * sending it. Respond() combines the stored verifier with the peer's share, hashes the exchange,
 * and splits the result into a shared secret and two confirmation keys. Confirm() then checks the
 * peer's proof and only after that hands the secret out. The two calls are tied by
 * mAwaitingConfirmation, which allows one Confirm() for each successful Respond().
 */
#include "platform/matter/crypto/spake2p.h"

#include <algorithm>
#include <utility>

#include "platform/matter/crypto/spake2p_group.h"

namespace chip::Crypto {
namespace {

using Group = Spake2p_P256_SHA256_HKDF_HMAC;

// The two points of RFC 9383 whose discrete logarithms nobody knows.
constexpr Group::EncodedPoint kM = {
    0x04, 0x88, 0x6E, 0x2F, 0x97, 0xAC, 0xE4, 0x6E, 0x55, 0xBA, 0x9D, 0xD7, 0x24,
    0x25, 0x79, 0xF2, 0x99, 0x3B, 0x64, 0xE1, 0x6E, 0xF3, 0xDC, 0xAB, 0x95, 0xAF,
    0xD4, 0x97, 0x33, 0x3D, 0x8F, 0xA1, 0x2F, 0x5F, 0xF3, 0x55, 0x16, 0x3E, 0x43,
    0xCE, 0x22, 0x4E, 0x0B, 0x0E, 0x65, 0xFF, 0x02, 0xAC, 0x8E, 0x5C, 0x7B, 0xE0,
    0x94, 0x19, 0xC7, 0x85, 0xE0, 0xCA, 0x54, 0x7D, 0x55, 0xA1, 0x2E, 0x2D, 0x20,
};
constexpr Group::EncodedPoint kN = {
    0x04, 0xD8, 0xBB, 0xD6, 0xC6, 0x39, 0xC6, 0x29, 0x37, 0xB0, 0x4D, 0x99, 0x7F,
    0x38, 0xC3, 0x77, 0x07, 0x19, 0xC6, 0x29, 0xD7, 0x01, 0x4D, 0x49, 0xA2, 0x4B,
    0x4F, 0x98, 0xBA, 0xA1, 0x29, 0x2B, 0x49, 0x07, 0xD6, 0x0A, 0xA6, 0xBF, 0xAD,
    0xE4, 0x50, 0x08, 0xA6, 0x36, 0x33, 0x7F, 0x51, 0x68, 0xC6, 0x4D, 0x9B, 0xD3,
    0x60, 0x34, 0x80, 0x8C, 0xD5, 0x64, 0x49, 0x0B, 0x1E, 0x65, 0x6E, 0xDB, 0xE7,
};

/// Draws y, and computes Y = y * G + w0 * N, Z = y * (X - w0 * M) and V = y * L.
CHIP_ERROR ComputePoints(Group& group, ByteSpan verifier, ByteSpan peerShare) {
    CHIP_TRY(group.InitInternal());
    Group::Values& v = group.values;
    CHIP_TRY(Group::PointLoad(peerShare, v.X));
    CHIP_TRY(Group::PointLoad(kM, v.M));
    CHIP_TRY(Group::PointLoad(kN, v.N));
    // The verifier is w0 followed by the point L. Respond() has checked its size, which these
    // slices rely on.
    CHIP_TRY(Group::FELoad(verifier.first(kP256ScalarSize), v.w0));
    CHIP_TRY(Group::PointLoad(verifier.subspan(kP256ScalarSize), v.L));

    CHIP_TRY(Group::FEGenerate(v.xy));
    CHIP_TRY(Group::PointAddMul(v.Y, *group.G, v.xy, v.N, v.w0));

    // Multiplied out, Z is y * X + (y * w0) * (-M), which a single PointAddMul() can compute from
    // the product and the negated point.
    CHIP_TRY(Group::FEMul(v.temporary, v.xy, v.w0));
    // This changes M in place, which is why the transcript takes the constant kM instead.
    CHIP_TRY(Group::PointInvert(v.M));
    CHIP_TRY(Group::PointAddMul(v.Z, v.X, v.xy, v.M, v.temporary));
    CHIP_TRY(Group::PointCofactorMul(v.Z));

    CHIP_TRY(Group::PointMul(v.V, v.L, v.xy));
    return Group::PointCofactorMul(v.V);
}

/// Hashes all that both sides know, each item after its length. Matter names neither side.
CHIP_ERROR HashTranscript(const Group::Values& v, ByteSpan context, ByteSpan peerShare,
                          ByteSpan share, MutableByteSpan digest) {
    Secret<kP256PointSize> z;
    Secret<kP256PointSize> vPoint;
    Secret<kP256ScalarSize> w0;
    CHIP_TRY(Group::PointWrite(v.Z, z));
    CHIP_TRY(Group::PointWrite(v.V, vPoint));
    CHIP_TRY(Group::FEWrite(v.w0, w0));

    Hash_SHA256_stream hash;
    CHIP_TRY(hash.Begin());
    // The order is part of the protocol, and one difference gives the two sides different keys.
    // The two empty items are the names, which still add their zero lengths.
    const ByteSpan items[] = {context, {}, {}, kM, kN, peerShare, share, z, vPoint, w0};
    for(const ByteSpan item : items) {
        // The length keeps neighbours apart: without it, "ab" and "c" would hash like "a" and
        // "bc".
        CHIP_TRY(hash.AddData(BytesOf(uint64_t{item.size()})));
        CHIP_TRY(hash.AddData(item));
    }
    return hash.Finish(digest);
}

} // namespace

CHIP_ERROR Spake2pResponder::Respond(ByteSpan context, ByteSpan verifier, ByteSpan peerShare,
                                     Answer& answer) {
    // Cleared first, so that after a failure here Confirm() cannot go on with an earlier exchange.
    mAwaitingConfirmation = false;
    if(verifier.size() != kSpake2pVerifierSize) return Error::kInvalidArgument;

    Group group;
    CHIP_TRY(ComputePoints(group, verifier, peerShare));
    // The share is kept in a member because Confirm() needs it to check the peer's code.
    CHIP_TRY(Group::PointWrite(group.values.Y, mShare));

    // The digest is Ka followed by Ke, and Ka yields the commissioner's key followed by ours.
    Secret<kSha256Size> digest;
    CHIP_TRY(HashTranscript(group.values, context, peerShare, mShare, digest));
    Secret<2 * kSymmetricKeySize> confirmationKeys;
    CHIP_TRY(HKDF_sha::HKDF_SHA256(ByteSpan(digest).first(kSymmetricKeySize), {},
                                   AsBytes("ConfirmationKeys"), confirmationKeys));
    std::ranges::copy(ByteSpan(digest).last(kSymmetricKeySize), mSharedSecret.begin());
    std::copy_n(confirmationKeys.begin(), kSymmetricKeySize, mPeerConfirmationKey.begin());

    answer.share = mShare;
    MutableByteSpan confirmation(answer.confirmation);
    // Each side authenticates the share it received, so ours covers the peer's share and the
    // peer's covers mShare.
    CHIP_TRY(
        Group::Mac(ByteSpan(confirmationKeys).last(kSymmetricKeySize), peerShare, confirmation));
    // Set last, when the secret, the peer's key and the answer are all complete.
    mAwaitingConfirmation = true;
    return Error::kNone;
}

CHIP_ERROR Spake2pResponder::Confirm(ByteSpan peerConfirmation, SymmetricKey& sharedSecret) {
    // The flag drops before the check, so a wrong confirmation uses up the attempt and the next
    // try needs a new Respond().
    if(!std::exchange(mAwaitingConfirmation, false)) return Error::kIncorrectState;
    CHIP_TRY(Group::MacVerify(mPeerConfirmationKey, peerConfirmation, mShare));
    // Moves the secret out and leaves zeros behind. After a failed check `sharedSecret` is
    // untouched.
    sharedSecret = std::exchange(mSharedSecret, {});
    return Error::kNone;
}

} // namespace chip::Crypto
