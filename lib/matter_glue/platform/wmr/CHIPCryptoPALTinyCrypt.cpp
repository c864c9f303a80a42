// Hashes, key derivation and AES-CCM on mbedTLS, and random bytes from the hardware.

#include <mbedtls/ccm.h>
#include <mbedtls/error.h>
#include <mbedtls/hkdf.h>
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/sha256.h>

#include "lib/matter_glue/platform/wmr/CHIPCryptoPALTinyCrypt_i.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/crypto/primitives.h"
#include "platform/uecc/uecc.h"
#include "targets/k71/kova_hal/kova_hal_random.h"

namespace chip::Crypto {
namespace {

// The mbedTLS calls take a flag that picks SHA-224 when it is set, so zero asks for SHA-256.
constexpr int kNotSha224 = 0;

const mbedtls_md_info_t* Sha256() {
    return mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
}

// The mbedTLS context lives inside the caller's byte array, which keeps the library's type out of
// the class that owns it. The assertion stops the build if the context outgrows that array.
template <size_t Size>
mbedtls_sha256_context* AsSha256(std::array<uint8_t, Size>& storage) {
    static_assert(sizeof(mbedtls_sha256_context) <= Size);
    return reinterpret_cast<mbedtls_sha256_context*>(storage.data());
}

/// AES-CCM under one key, for a scope.
class Ccm {
public:
    Ccm() { mbedtls_ccm_init(&context); }
    Ccm(const Ccm&) = delete;
    Ccm& operator=(const Ccm&) = delete;
    ~Ccm() { mbedtls_ccm_free(&context); }

    // Has to succeed before `context` is used. Both directions share these checks: `in` is the
    // plaintext when encrypting and the ciphertext when decrypting. CCM keeps the length, so `out`
    // needs at least as many bytes as `in`, and a larger one is accepted.
    CHIP_ERROR Prepare(const SymmetricKey& key, ByteSpan in, ByteSpan nonce, ByteSpan out,
                       ByteSpan tag) {
        const bool tagFits = tag.size() == 8 || tag.size() == 12 || tag.size() == 16;
        if(!tagFits || nonce.empty() || out.size() < in.size()) return Error::kInvalidArgument;
        // The library wants the key length in bits, hence the factor of 8.
        return FromLibrary(
            mbedtls_ccm_setkey(&context, MBEDTLS_CIPHER_ID_AES, key.data(), 8 * kSymmetricKeySize));
    }

    mbedtls_ccm_context context;
};

} // namespace

// The library's own code goes no further than the log. Callers see just `failure`, which signature
// checks set to kInvalidSignature.
CHIP_ERROR FromLibrary(int result, CHIP_ERROR failure) {
    if(result == 0 || result == kUeccSuccess) return Error::kNone;
    std::array<char, 128> text;
    mbedtls_strerror(result, text.data(), text.size());
    LogError(LogModule::kCrypto, "mbedTLS error: %s", text.data());
    return failure;
}

// A plain memset of memory that is not read again may be optimized away, while this mbedTLS call
// is made to stay.
void ClearSecretData(MutableByteSpan secret) {
    mbedtls_platform_zeroize(secret.data(), secret.size());
}

// The time depends on the length, not on where the contents differ. Spans of unequal length return
// at once, so the length itself is not hidden.
bool IsBufferContentEqualConstantTime(ByteSpan a, ByteSpan b) {
    if(a.size() != b.size()) return false;
    // Volatile, so that the compiler cannot leave the loop at the first difference.
    volatile uint8_t difference = 0;
    for(size_t i = 0; i < a.size(); ++i) {
        // Differing bits pile up and are never cleared: 0x12 against 0x13 sets bit 0, and later
        // equal bytes leave it set.
        difference = difference | (a[i] ^ b[i]);
    }
    return difference == 0;
}

// The hardware call reports no result, so an empty span is the one failure a caller can see.
CHIP_ERROR DRBG_get_bytes(MutableByteSpan out) {
    if(out.empty()) return Error::kInvalidArgument;
    kova_hal_random_fill_buf(out.data(), static_cast<uint32_t>(out.size()));
    return Error::kNone;
}

// A null span is refused, but an empty span with a valid pointer gives the digest of the empty
// message.
CHIP_ERROR Hash_SHA256(ByteSpan data, Sha256Digest& out) {
    if(data.data() == nullptr) return Error::kInvalidArgument;
    return FromLibrary(mbedtls_sha256(data.data(), data.size(), out.data(), kNotSha224));
}

// Has to run before AddData or Finish, because it sets up the context inside mContext. Running it
// again starts a new digest.
CHIP_ERROR Hash_SHA256_stream::Begin() {
    mbedtls_sha256_init(AsSha256(mContext));
    return FromLibrary(mbedtls_sha256_starts(AsSha256(mContext), kNotSha224));
}

CHIP_ERROR Hash_SHA256_stream::AddData(ByteSpan data) {
    return FromLibrary(mbedtls_sha256_update(AsSha256(mContext), data.data(), data.size()));
}

// Needs room for 32 bytes and shrinks `out` to them on success. On failure the span keeps its
// size.
CHIP_ERROR Hash_SHA256_stream::Finish(MutableByteSpan& out) {
    if(out.size() < kSha256Size) return Error::kBufferTooSmall;
    CHIP_TRY(FromLibrary(mbedtls_sha256_finish(AsSha256(mContext), out.data())));
    out = out.first(kSha256Size);
    return Error::kNone;
}

// Finishing alters the context, so this finishes a copy. The stream itself can take more data
// afterwards.
CHIP_ERROR Hash_SHA256_stream::GetDigest(MutableByteSpan& out) const {
    return Hash_SHA256_stream(*this).Finish(out);
}

// The wiped bytes are no longer a started hash, so Begin has to come before the next use.
void Hash_SHA256_stream::Clear() {
    ClearSecretData(mContext);
}

// Writes 32 bytes at the start of `out` and leaves the rest of a larger span alone.
CHIP_ERROR HMAC_sha::HMAC_SHA256(ByteSpan key, ByteSpan message, MutableByteSpan out) {
    if(key.empty() || message.empty() || out.size() < kSha256Size) return Error::kInvalidArgument;
    return FromLibrary(mbedtls_md_hmac(Sha256(), key.data(), key.size(), message.data(),
                                       message.size(), out.data()));
}

// An empty salt is allowed, since HKDF defines a default for it. The output can be at most 255
// blocks of 32 bytes, which is 8160 bytes; beyond that the library returns an error.
CHIP_ERROR HKDF_sha::HKDF_SHA256(ByteSpan secret, ByteSpan salt, ByteSpan info,
                                 MutableByteSpan out) {
    if(secret.empty() || info.empty() || out.empty()) return Error::kInvalidArgument;
    return FromLibrary(mbedtls_hkdf(Sha256(), salt.data(), salt.size(), secret.data(),
                                    secret.size(), info.data(), info.size(), out.data(),
                                    out.size()));
}

CHIP_ERROR PBKDF2_sha256::pbkdf2_sha256(ByteSpan password, ByteSpan salt, uint32_t iterations,
                                        MutableByteSpan out) {
    // Both limits are inclusive.
    const bool saltFits = salt.size() >= kMinPbkdfSaltSize && salt.size() <= kMaxPbkdfSaltSize;
    if(password.empty() || !saltFits || out.empty()) return Error::kInvalidArgument;
    // This form of the call sets up the HMAC context and frees it on every path.
    return FromLibrary(mbedtls_pkcs5_pbkdf2_hmac_ext(
        MBEDTLS_MD_SHA256, password.data(), password.size(), salt.data(), salt.size(), iterations,
        static_cast<uint32_t>(out.size()), out.data()));
}

// The caller must never repeat a nonce under the same key, as the secrecy of CCM rests on that.
// The tag is written to its own span and not appended to the ciphertext.
CHIP_ERROR AES_CCM_encrypt(ByteSpan plaintext, ByteSpan aad, const SymmetricKey& key,
                           ByteSpan nonce, MutableByteSpan ciphertext, MutableByteSpan tag) {
    Ccm ccm;
    CHIP_TRY(ccm.Prepare(key, plaintext, nonce, ciphertext, tag));
    return FromLibrary(mbedtls_ccm_encrypt_and_tag(
        &ccm.context, plaintext.size(), nonce.data(), nonce.size(), aad.data(), aad.size(),
        plaintext.data(), ciphertext.data(), tag.data(), tag.size()));
}

// The length of `tag` tells how many bytes are compared, so it must match the length used when
// encrypting. The plaintext may be used only after success.
CHIP_ERROR AES_CCM_decrypt(ByteSpan ciphertext, ByteSpan aad, ByteSpan tag, const SymmetricKey& key,
                           ByteSpan nonce, MutableByteSpan plaintext) {
    Ccm ccm;
    CHIP_TRY(ccm.Prepare(key, ciphertext, nonce, plaintext, tag));
    const int result = mbedtls_ccm_auth_decrypt(
        &ccm.context, ciphertext.size(), nonce.data(), nonce.size(), aad.data(), aad.size(),
        ciphertext.data(), plaintext.data(), tag.data(), tag.size());
    // Anyone can send a wrong tag, as often as the network lets them, so that goes unlogged.
    if(result == MBEDTLS_ERR_CCM_AUTH_FAILED) return Error::kIntegrityCheckFailed;
    // Success and the remaining failures, such as bad lengths, end here, and those failures are
    // logged.
    return FromLibrary(result);
}

} // namespace chip::Crypto
