// Key pairs, signatures and the SPAKE2+ group, on uECC.

#include <algorithm>

#include "lib/matter_glue/platform/wmr/CHIPCryptoPALTinyCrypt_i.h"
#include "platform/matter/core/bytes.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/crypto/p256.h"
#include "platform/matter/crypto/spake2p_group.h"
#include "platform/uecc/uecc.h"

namespace chip::Crypto {
namespace {

using Group = Spake2p_P256_SHA256_HKDF_HMAC;

// Hash_SHA256 would accept an empty message with a valid pointer, so the refusal has to happen
// here for signing and verifying alike.
CHIP_ERROR HashMessage(ByteSpan message, Sha256Digest& digest) {
    if(message.empty()) return Error::kInvalidArgument;
    return Hash_SHA256(message, digest);
}

} // namespace

// Takes a digest of 32 bytes and a raw signature, r followed by s, not a DER one. The exact size
// check is also what makes the fixed-size first() calls below valid.
CHIP_ERROR P256PublicKey::ECDSA_validate_hash_signature(ByteSpan hash, ByteSpan signature) const {
    if(hash.size() != kSha256Size || signature.size() != kP256SignatureSize) {
        return Error::kInvalidArgument;
    }
    UeccPoint point;
    // A key that is malformed or off the curve is reported as a bad signature, so the caller gets
    // the same answer as for a failed verification.
    if(Failed(Group::PointLoad(*this, point))) return Error::kInvalidSignature;
    return FromLibrary(
        uECC_verify(point, hash.first<kSha256Size>(), signature.first<kP256SignatureSize>()),
        Error::kInvalidSignature);
}

CHIP_ERROR P256PublicKey::ECDSA_validate_msg_signature(ByteSpan message, ByteSpan signature) const {
    Sha256Digest digest;
    CHIP_TRY(HashMessage(message, digest));
    return ECDSA_validate_hash_signature(digest, signature);
}

// Clearing first means that a failure on the way leaves the pair uninitialized. The old keys are
// lost even then.
CHIP_ERROR P256Keypair::Initialize() {
    Clear();
    UeccPoint point;
    CHIP_TRY(FromLibrary(uECC_make_key(point, mPrivateKey)));
    CHIP_TRY(Group::PointWrite(point, mPublicKey));
    mInitialized = true;
    return Error::kNone;
}

// The layout is the public point and then the private scalar: 65 + 32 = 97 bytes. The size must
// match exactly.
CHIP_ERROR P256Keypair::Serialize(MutableByteSpan out) const {
    if(!mInitialized) return Error::kUninitialized;
    if(out.size() != kP256SerializedKeypairSize) return Error::kInternal;
    return ByteWriter(out).PutBytes(mPublicKey).PutBytes(mPrivateKey).Status();
}

// Reads the layout that Serialize writes. After the size check, the first 65 and the last 32 bytes
// meet without a gap or an overlap.
CHIP_ERROR P256Keypair::Deserialize(ByteSpan in) {
    if(in.size() != kP256SerializedKeypairSize) return Error::kInvalidArgument;
    std::ranges::copy(in.first(kP256PointSize), mPublicKey.begin());
    std::ranges::copy(in.last(kP256ScalarSize), mPrivateKey.begin());
    mInitialized = true;
    return Error::kNone;
}

CHIP_ERROR P256Keypair::ECDSA_sign_msg(ByteSpan message, P256Signature& out) const {
    if(!mInitialized) return Error::kUninitialized;
    Sha256Digest digest;
    CHIP_TRY(HashMessage(message, digest));
    return FromLibrary(uECC_sign(mPrivateKey, digest, out));
}

// A shorter `out` gets the leading bytes of the shared secret: a span of 16 receives the first 16
// of the 32.
CHIP_ERROR P256Keypair::ECDH_derive_secret(const P256PublicKey& remote, MutableByteSpan out) const {
    if(!mInitialized) return Error::kUninitialized;
    if(out.empty() || out.size() > kP256ScalarSize) return Error::kInvalidArgument;
    UeccPoint point;
    // The remote point has to be shown to lie on the curve before the private key multiplies it,
    // or the result could give away bits of that key.
    CHIP_TRY(Group::PointLoad(remote, point));
    Secret<kP256ScalarSize> secret;
    CHIP_TRY(FromLibrary(uECC_shared_secret(point, mPrivateKey, secret)));
    std::copy_n(secret.begin(), out.size(), out.begin());
    return Error::kNone;
}

CHIP_ERROR P256Keypair::NewCertificateSigningRequest(MutableByteSpan& csr) const {
    const CHIP_ERROR result = BuildCertificateSigningRequest(*this, csr);
    // Emptying the span keeps a half-built request from being used by the caller or printed by the
    // log call below.
    if(Failed(result)) csr = {};
    LogBytes(LogModule::kCrypto, csr);
    return result;
}

// Only the private key needs the wipe that cannot be optimized away. With mInitialized false,
// serializing, signing and key agreement return kUninitialized.
void P256Keypair::Clear() {
    ClearSecretData(mPrivateKey);
    mPublicKey = {};
    mInitialized = false;
}

CHIP_ERROR Group::InitInternal() {
    values = {};
    // Points to the shared constant, so Clear just drops the pointer.
    G = &kUeccGenerator;
    return Error::kNone;
}

void Group::Clear() {
    ClearSecretData(MutableBytesOf(values));
    G = nullptr;
}

// Shrinks `out` to the 32 bytes of the MAC. An empty key or input is refused by HMAC_SHA256.
CHIP_ERROR Group::Mac(ByteSpan key, ByteSpan in, MutableByteSpan& out) {
    if(out.size() < kSha256Size) return Error::kBufferTooSmall;
    CHIP_TRY(HMAC_sha::HMAC_SHA256(key, in, out));
    out = out.first(kSha256Size);
    return Error::kNone;
}

// Computes the MAC again and compares it in constant time, so that the timing does not show how
// many bytes matched. A mismatch gives kInternal, a wrong length kInvalidArgument.
CHIP_ERROR Group::MacVerify(ByteSpan key, ByteSpan mac, ByteSpan in) {
    if(mac.size() != kSha256Size) return Error::kInvalidArgument;
    Secret<kSha256Size> buffer;
    MutableByteSpan expected(buffer);
    CHIP_TRY(Mac(key, in, expected));
    return Require(IsBufferContentEqualConstantTime(mac, expected), Error::kInternal);
}

// Reducing instead of copying brings a value at or above the group order back into range.
CHIP_ERROR Group::FELoad(ByteSpan in, Scalar& scalar) {
    return FromLibrary(uECC_scalar_reduce(scalar, in));
}

CHIP_ERROR Group::FEWrite(const Scalar& scalar, EncodedScalar& out) {
    out = scalar;
    return Error::kNone;
}

// Making a key pair yields a random scalar that is in range. The public point is a by-product and
// is dropped.
CHIP_ERROR Group::FEGenerate(Scalar& scalar) {
    UeccPoint unused;
    return FromLibrary(uECC_make_key(unused, scalar));
}

CHIP_ERROR Group::FEMul(Scalar& product, const Scalar& a, const Scalar& b) {
    return FromLibrary(uECC_scalar_multiply(product, a, b));
}

// Every point from a peer comes in through here.
CHIP_ERROR Group::PointLoad(ByteSpan in, Point& point) {
    // The size is tested first, so in[0] is read only when it exists.
    if(in.size() != kP256PointSize || in[0] != kUncompressedPoint) return Error::kInvalidArgument;
    // A Point holds just the two coordinates, 64 bytes, so the leading format byte is skipped.
    std::ranges::copy(in.subspan(1), point.begin());
    // `point` is already overwritten when this check fails, so callers must not use it after an
    // error.
    return PointIsValid(point);
}

// The reverse of PointLoad: it puts the format byte back in front, giving 1 + 64 = 65 bytes.
CHIP_ERROR Group::PointWrite(const Point& point, EncodedPoint& out) {
    return ByteWriter(out).Put<uint8_t>(kUncompressedPoint).PutBytes(point).Status();
}

CHIP_ERROR Group::PointMul(Point& product, const Point& point, const Scalar& scalar) {
    return FromLibrary(uECC_point_multiply(product, point, scalar));
}

// Computes s1 * p1 + s2 * p2. Both products go to temporaries and `sum` is written last, so it may
// be the same object as p1 or p2.
CHIP_ERROR Group::PointAddMul(Point& sum, const Point& p1, const Scalar& s1, const Point& p2,
                              const Scalar& s2) {
    Secret<sizeof(Point)> first;
    Secret<sizeof(Point)> second;
    CHIP_TRY(PointMul(first, p1, s1));
    CHIP_TRY(PointMul(second, p2, s2));
    return FromLibrary(uECC_point_add(sum, first, second));
}

// Negating keeps x and replaces y by its negative in the field, so adding the result subtracts the
// original point.
CHIP_ERROR Group::PointInvert(Point& point) {
    return FromLibrary(uECC_point_negate(point));
}

CHIP_ERROR Group::PointCofactorMul(Point&) {
    // The cofactor of P-256 is 1.
    return Error::kNone;
}

CHIP_ERROR Group::PointIsValid(const Point& point) {
    return FromLibrary(uECC_valid_point(point));
}

// L is w1 times the generator, encoded as a point. It lets a verifier check the other side without
// storing w1.
CHIP_ERROR Group::ComputeL(EncodedPoint& out, ByteSpan w1) {
    Secret<kP256ScalarSize> scalar;
    Point l;
    CHIP_TRY(FELoad(w1, scalar));
    CHIP_TRY(PointMul(l, kUeccGenerator, scalar));
    return PointWrite(l, out);
}

} // namespace chip::Crypto
