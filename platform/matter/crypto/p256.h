#pragma once

#include "platform/matter/crypto/primitives.h"

/// ECDSA and ECDH on P-256. The firmware defines the two classes.
namespace chip::Crypto {

inline constexpr size_t kP256ScalarSize = 32;
inline constexpr size_t kP256PointSize = 1 + 2 * kP256ScalarSize;
inline constexpr size_t kP256SignatureSize = 2 * kP256ScalarSize;
inline constexpr size_t kP256SerializedKeypairSize = kP256PointSize + kP256ScalarSize;
inline constexpr size_t kMaxCsrSize = 255;

/// The first byte of a point that is given as X and Y.
inline constexpr uint8_t kUncompressedPoint = 0x04;

/// r, then s, each big-endian.
using P256Signature = std::array<uint8_t, kP256SignatureSize>;

/// 0x04, X and Y. It may hold anything a peer sent: each use checks that it is on the curve.
struct P256PublicKey : std::array<uint8_t, kP256PointSize> {
    /// A signature that does not match gives kInvalidSignature, and wrong sizes kInvalidArgument.
    CHIP_ERROR ECDSA_validate_hash_signature(ByteSpan hash, ByteSpan signature) const;
    CHIP_ERROR ECDSA_validate_msg_signature(ByteSpan message, ByteSpan signature) const;
};

/// Gives kUninitialized until Initialize or Deserialize has succeeded.
class P256Keypair {
public:
    P256Keypair() = default;
    P256Keypair(const P256Keypair&) = delete;
    P256Keypair& operator=(const P256Keypair&) = delete;
    ~P256Keypair() { Clear(); }

    /// Makes a new random key.
    CHIP_ERROR Initialize();

    /// The public key and then the private key, in exactly kP256SerializedKeypairSize bytes.
    CHIP_ERROR Serialize(MutableByteSpan out) const;
    CHIP_ERROR Deserialize(ByteSpan in);

    CHIP_ERROR ECDSA_sign_msg(ByteSpan message, P256Signature& out) const;

    /// Fills `out`, of 1 to 32 bytes, with the X coordinate of the shared point.
    CHIP_ERROR ECDH_derive_secret(const P256PublicKey& remote, MutableByteSpan out) const;

    /// A PKCS#10 request in DER, of kMaxCsrSize bytes at most. A failure leaves `csr` empty.
    CHIP_ERROR NewCertificateSigningRequest(MutableByteSpan& csr) const;

    const P256PublicKey& Pubkey() const { return mPublicKey; }
    void Clear();

private:
    std::array<uint8_t, kP256ScalarSize> mPrivateKey{};
    P256PublicKey mPublicKey{};
    bool mInitialized = false;
};

/// Turns a DER signature into r and s, and shrinks `raw` to these 64 bytes.
CHIP_ERROR EcdsaAsn1SignatureToRaw(ByteSpan der, MutableByteSpan& raw);

/// Builds a PKCS#10 request for the key pair and signs it.
CHIP_ERROR BuildCertificateSigningRequest(const P256Keypair& keypair, MutableByteSpan& csr);

} // namespace chip::Crypto
