#pragma once

#include <array>

#include "platform/matter/core/span.h"

/// Hashes, key derivation, AES-CCM and random bytes. The firmware defines all of it. Arguments
/// outside the stated limits give kInvalidArgument, and a failure of the library kInternal.
namespace chip::Crypto {

inline constexpr size_t kSha256Size = 32;
inline constexpr size_t kSymmetricKeySize = 16;
inline constexpr size_t kMinPbkdfSaltSize = 16;
inline constexpr size_t kMaxPbkdfSaltSize = 32;

using Sha256Digest = std::array<uint8_t, kSha256Size>;

/// Wipes memory in a way that the compiler cannot drop.
void ClearSecretData(MutableByteSpan secret);

/// The time taken depends on the lengths alone.
bool IsBufferContentEqualConstantTime(ByteSpan a, ByteSpan b);

/// Bytes that are wiped when they go out of scope.
template <size_t Size>
struct Secret : std::array<uint8_t, Size> {
    constexpr Secret() : std::array<uint8_t, Size>{} {}
    Secret(const Secret&) = default;
    Secret& operator=(const Secret&) = default;
    ~Secret() { ClearSecretData(*this); }
};

/// The raw bytes of an AES-128 or HMAC key.
using SymmetricKey = Secret<kSymmetricKeySize>;

/// Fills `out`, which is not empty, from the hardware generator. Any thread may call it.
CHIP_ERROR DRBG_get_bytes(MutableByteSpan out);

/// A random number, or 0 if the generator fails.
template <typename T>
T Random() {
    T value{};
    return Failed(DRBG_get_bytes(MutableBytesOf(value))) ? T{} : value;
}

CHIP_ERROR Hash_SHA256(ByteSpan data, Sha256Digest& out);

/// SHA-256 of data that comes in pieces. A copy carries on from the same point.
class Hash_SHA256_stream {
public:
    ~Hash_SHA256_stream() { Clear(); }

    CHIP_ERROR Begin();
    CHIP_ERROR AddData(ByteSpan data);

    /// Both shrink `out` to the digest, or give kBufferTooSmall. GetDigest lets the hash go on.
    CHIP_ERROR Finish(MutableByteSpan& out);
    CHIP_ERROR GetDigest(MutableByteSpan& out) const;

    void Clear();

private:
    alignas(uint64_t) std::array<uint8_t, 112> mContext{};
};

struct HMAC_sha {
    /// Neither `key` nor `message` is empty, and `out` has room for 32 bytes.
    static CHIP_ERROR HMAC_SHA256(ByteSpan key, ByteSpan message, MutableByteSpan out);
};

struct HKDF_sha {
    /// Fills `out`. Only `salt` may be empty.
    static CHIP_ERROR HKDF_SHA256(ByteSpan secret, ByteSpan salt, ByteSpan info,
                                  MutableByteSpan out);
};

struct PBKDF2_sha256 {
    /// Fills `out`. Nothing is empty, and the salt has 16 to 32 bytes.
    static CHIP_ERROR pbkdf2_sha256(ByteSpan password, ByteSpan salt, uint32_t iterations,
                                    MutableByteSpan out);
};

/// The output has room for the input, and may be the very same bytes. The nonce is not empty, and
/// the tag has 8, 12 or 16 bytes.
CHIP_ERROR AES_CCM_encrypt(ByteSpan plaintext, ByteSpan aad, const SymmetricKey& key,
                           ByteSpan nonce, MutableByteSpan ciphertext, MutableByteSpan tag);

/// A wrong tag gives kIntegrityCheckFailed, logs nothing, and wipes the output, so keep a copy to
/// try a second key.
CHIP_ERROR AES_CCM_decrypt(ByteSpan ciphertext, ByteSpan aad, ByteSpan tag, const SymmetricKey& key,
                           ByteSpan nonce, MutableByteSpan plaintext);

} // namespace chip::Crypto
