// The half of the key store that makes things: random keys, public keys and signing requests.

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "platform/mbedtls/owners.h"
#include "platform/radio/sl_si91x_crypto.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"
#include "targets/k71/kova_hal/kova_hal_crypto_storage_i.h"

namespace {

constexpr const char* TAG = kCryptoStorageTag;

// The cast compiles only if the byte list is exactly as long as kSlTrngKeyWords words. The bytes
// keep their order in memory.
constexpr auto kTrngKey = std::bit_cast<std::array<uint32_t, kSlTrngKeyWords>>(
    std::to_array<uint8_t>({QELO_TRNG_KEY_BYTES}));
constexpr int kTrngAttempts = 10;

// Roomier than a record's 996 bytes, so a request that is too long for a record can still be
// built, and fits_record then refuses it and logs its real size.
constexpr size_t kCsrBufferSize = 2048;

/// Two requests for one key and subject differ in length only by the leading zeros of their
/// signatures. Odds of a larger difference than this are below one in 2^40.
constexpr size_t kCsrLengthSlack = 8;

// Takes any type other than EcdsaPriv224 for a 256-bit key, so callers must check the type first.
// The data goes in as it stands, with no unwrapping.
bool import_private_key(const KovaHalCryptoKey& key, psa_key_usage_t usage,
                        mbed::PsaKey& imported) {
    // PSA allows repeated initialization, so each import can ask for it without tracking whether
    // an earlier one did.
    if(const psa_status_t status = psa_crypto_init()) {
        KOVA_LOG_E(TAG, "PSA crypto library initialization failed with error: %ld", status);
        return false;
    }
    KOVA_LOG_D(TAG, "PSA crypto library initialization Success");

    const size_t bits = key.header.type == KovaHalCryptoKeyTypeEcdsaPriv224 ? 224 : 256;
    if(const psa_status_t status =
           imported.import(mbed::kKeyPair, bits, usage, {key.data, key.header.size})) {
        KOVA_LOG_E(TAG, "Import Key failed with error: status %ld", status);
        return false;
    }
    KOVA_LOG_D(TAG, "Import Key success");
    return true;
}

// `public_key.header.size` must be set beforehand: it is both the room offered to the export and
// the length expected back.
bool export_public_key(const KovaHalCryptoKey& key, KovaHalCryptoKey& public_key) {
    mbed::PsaKey imported;
    if(!import_private_key(key, mbed::kUseOnMessages, imported)) return false;

    size_t length = 0;
    if(const psa_status_t status =
           psa_export_public_key(imported.id(), public_key.data, public_key.header.size, &length)) {
        KOVA_LOG_E(TAG, "Exporting a Public Key from Private key Failed with error: %ld", status);
        return false;
    }
    KOVA_LOG_D(TAG, "Export Public Key from Private Key Success");
    // PSA exports such a point as one leading byte and both coordinates: 1 + 2 * 28 = 57 bytes for
    // P-224, 1 + 2 * 32 = 65 for P-256. The record's size was fixed before the export, so any
    // other length would store a wrong record.
    kova_check(length == public_key.header.size);

    // Destroyed explicitly, so that an error here is seen and keeps the caller from storing the
    // public key.
    if(const psa_status_t status = imported.destroy()) {
        KOVA_LOG_E(TAG, "Destroy Key failed with error : %ld", status);
        return false;
    }
    KOVA_LOG_D(TAG, "Destroy Key Success");
    return true;
}

/// The request in DER, or nothing.
std::vector<uint8_t> build_csr(const KovaHalCryptoKey* key, const char* subject_name) {
    // Wrapped bytes are no usable private key. Flags of KovaHalCryptoKeyFlagNone have bit 0 set
    // and are refused here too; a freshly allocated key has flags 0 and passes.
    kova_check(is_valid_key(key) && subject_name && !kova::is_wrapped(*key));
    kova_check(key->header.type == KovaHalCryptoKeyTypeEcdsaPriv256 &&
               key->header.size == kCryptoP256PrivateKeySize);

    mbed::PsaKey imported;
    if(!import_private_key(*key, mbed::kUseOnMessages | mbed::kUseOnHashes, imported)) return {};

    mbed::CsrWriter writer;
    if(const int error = writer.set_subject(subject_name)) {
        KOVA_LOG_E(TAG, "Failed to set subject name for CSR: %d", error);
        return {};
    }
    KOVA_LOG_D(TAG, "Subject name set for CSR: %s", subject_name);

    if(const int error = writer.set_key(imported)) {
        KOVA_LOG_E(TAG, "Failed to setup key context for CSR: %d", error);
        return {};
    }
    KOVA_LOG_D(TAG, "Key context setup for CSR");

    std::vector<uint8_t> der(kCsrBufferSize);
    const int length = writer.write_der(der);
    if(length < 0) {
        KOVA_LOG_E(TAG, "Failed to generate CSR DER: %d", length);
        return {};
    }
    KOVA_LOG_D(TAG, "CSR DER generated successfully");
    // The writer fills the buffer from its end backwards. A request of 300 bytes occupies the last
    // 300 of 2048, so the first 1748 are dropped.
    der.erase(der.begin(), der.end() - length);
    return der;
}

// Must pass before a request is copied into a record, whose data buffer holds no more than this.
// It also keeps the size within the header's 16 bits.
bool fits_record(size_t csr_size) {
    if(csr_size <= kCryptoKeyCapacity) return true;
    KOVA_LOG_E(TAG, "A CSR of %zu bytes does not fit a record", csr_size);
    return false;
}

// Prepares a record that sits beside `key` in the same partition. The id can be shared because
// look-ups go by type and id together. Flags stay 0, so the record is stored plain unless the
// caller changes them, and the caller still has to fill in the data.
kova::CryptoKey make_companion(const KovaHalCryptoKey& key, KovaHalCryptoKeyType type,
                               size_t size) {
    kova::CryptoKey record = kova::make_crypto_key(key.partition);
    record->header.type = type;
    record->header.id = key.header.id;
    record->header.size = static_cast<uint16_t>(size);
    return record;
}

} // namespace

KovaHalCryptoStatus kova_hal_crypto_storage_gen_asymmetric_pub_key(KovaHalCryptoKey* key) {
    kova_check(is_valid_key(key));
    const bool p224 = key->header.type == KovaHalCryptoKeyTypeEcdsaPriv224;
    kova_check(p224 || key->header.type == KovaHalCryptoKeyTypeEcdsaPriv256);

    const kova::CryptoKey public_key =
        p224 ? make_companion(*key, KovaHalCryptoKeyTypeEcdsaPub224, kCryptoP224PublicKeySize)
             : make_companion(*key, KovaHalCryptoKeyTypeEcdsaPub256, kCryptoP256PublicKeySize);
    // Clears bit 0 alone and carries the other flags over: 0xFFFFFFFF becomes 0xFFFFFFFE. The
    // write then leaves the public key unwrapped.
    public_key->header.flags = key->header.flags & ~KovaHalCryptoKeyFlagWrap;
    if(!export_public_key(*key, *public_key)) return KovaHalCryptoStatusFail;
    // A second call for the same key ends here with Duplicate, since records are never replaced.
    return kova_hal_crypto_storage_write(public_key.get());
}

KovaHalCryptoStatus kova_hal_crypto_storage_gen_csr_der_ecdsa256(KovaHalCryptoKey* key,
                                                                 const char* subject_name) {
    const std::vector der = build_csr(key, subject_name);
    if(der.empty() || !fits_record(der.size())) return KovaHalCryptoStatusFail;
    const kova::CryptoKey csr =
        make_companion(*key, KovaHalCryptoKeyTypeCsrDerEcdsa256, der.size());
    // The bytes after the request stay zero from the allocation. The check code and the read-back
    // both cover the whole capacity, so that padding must be zero.
    std::ranges::copy(der, csr->data);
    return kova_hal_crypto_storage_write(csr.get());
}

// The size covers data only; a caller that passes it on to kova_hal_crypto_storage_check_room must
// add the header. It is written on failure too, and means something only with Ok.
KovaHalCryptoStatus kova_hal_crypto_storage_measure_csr(const KovaHalCryptoKey* key,
                                                        const char* subject_name, size_t* size) {
    const std::vector der = build_csr(key, subject_name);
    *size = der.size() + kCsrLengthSlack;
    // The slack counts towards the limit: a request of 990 bytes is reported as 998 and gives
    // Fail, although one of exactly 990 could be stored.
    return !der.empty() && fits_record(*size) ? KovaHalCryptoStatusOk : KovaHalCryptoStatusFail;
}

KovaHalCryptoStatus kova_hal_crypto_storage_gen_random_buf(uint8_t* buffer, size_t size) {
    kova_check(buffer && size != 0 && size <= kSlTrngMaxRequest);

    if(const sl_status_t status = sl_si91x_trng_entropy()) {
        KOVA_LOG_E(TAG, "Failed to check TRNG entropy: 0x%08lx\r\n", status);
        return KovaHalCryptoStatusFail;
    }
    if(const sl_status_t status = sl_si91x_trng_program_key(kTrngKey.data(), kTrngKey.size())) {
        KOVA_LOG_E(TAG, "Failed to program TRNG key: 0x%08lx\r\n", status);
        return KovaHalCryptoStatusFail;
    }

    // Starting with the retry code makes the loop run at least once.
    sl_status_t status = kSlStatusTrngRetry;
    // Only the retry code leads to another attempt; success or any other error ends the loop at
    // once. If the last attempt still asks for a retry, that code remains in `status` and is
    // reported as a failure below.
    for(int attempt = 0; attempt < kTrngAttempts && status == kSlStatusTrngRetry; ++attempt) {
        status = sl_si91x_trng_get_random_num(buffer, size);
    }
    if(status) {
        KOVA_LOG_E(TAG, "Failed to get random numbers: 0x%08lx\r\n", status);
        return KovaHalCryptoStatusFail;
    }
    return KovaHalCryptoStatusOk;
}
