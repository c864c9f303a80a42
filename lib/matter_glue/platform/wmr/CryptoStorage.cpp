/*
 * Reads records from the key store and signs with the keys kept there. A load reads the record
 * into a temporary key and copies it to the caller's span, while signing passes the key to the
 * crypto engine and returns only the signature. Status codes of the hardware layer become Matter
 * errors on the way.
 */
#include "lib/matter_glue/platform/wmr/CryptoStorage.h"

#include <array>

#include "lib/kova/core/check.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/crypto/p256.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"

namespace chip::DeviceLayer::WMR {
namespace {

CHIP_ERROR Read(const kova::CryptoKey& key, KovaHalCryptoKeyType type, uint32_t id) {
    return TranslateKovaHalCryptoStatus(kova_hal_crypto_storage_read(key.get(), type, id));
}

// The wrapping mode has to match how the key is stored, as it tells the engine whether to unwrap
// it first.
bool Sign(const KovaHalCryptoKey& key, ByteSpan message, MutableByteSpan& der) {
    const kova::Owned<KovaHalCryptoEcdsa> signer(kova_hal_crypto_ecdsa_sign_init(
        KovaHalCryptoEcdsaModeSha256, key.data, kCryptoP256PrivateKeySize,
        kova::is_wrapped(key) ? KovaHalCryptoWrappingModeOn : KovaHalCryptoWrappingModeOff));
    // Goes in as the room in `der` and comes back as the length of the signature, which varies
    // with DER.
    size_t length = der.size();
    const bool isSigned = kova_hal_crypto_ecdsa_sign(
        signer.get(), message.data(), static_cast<uint16_t>(message.size()), der.data(), &length);
    if(isSigned) der = der.first(length);
    return isSigned;
}

} // namespace

CHIP_ERROR TranslateKovaHalCryptoStatus(KovaHalCryptoStatus status) {
    // Without a default case, the compiler can warn about a status that is not handled. A value
    // outside the enumeration ends as kInternal.
    switch(status) {
    case KovaHalCryptoStatusOk:
        return Error::kNone;
    case KovaHalCryptoStatusFail:
        return Error::kStorageFailed;
    case KovaHalCryptoStatusFailWrite:
        return Error::kWriteFailed;
    case KovaHalCryptoStatusStorageFull:
        return Error::kNoMemory;
    case KovaHalCryptoStatusDuplicate:
        return Error::kDuplicateKeyId;
    case KovaHalCryptoStatusNotFound:
        return Error::kValueNotFound;
    case KovaHalCryptoStatusErrorCrc:
        return Error::kIntegrityCheckFailed;
    }
    return Error::kInternal;
}

MutableByteSpan ToMutableByteSpan(char* buffer, size_t size) {
    kova_check(buffer != nullptr || size == 0);
    return {reinterpret_cast<uint8_t*>(buffer), size};
}

CHIP_ERROR LoadCryptoStorageKey(KovaHalCryptoKeyType type, uint32_t id, MutableByteSpan& out) {
    const kova::CryptoKey key = kova::make_crypto_key(KovaHalCryptoPartitionMain);
    CHIP_TRY(Read(key, type, id));
    const uint8_t* data = key->data;
    // The source span points into `key`, so the bytes have to be copied before it goes out of
    // scope.
    return CopySpanToMutableSpan({data, key->header.size}, out);
}

CHIP_ERROR LoadCryptoStorageText(KovaHalCryptoKeyType type, uint32_t id, MutableCharSpan text) {
    // Tested first, because the subtraction below would wrap around for an empty span.
    if(text.empty()) return Error::kBufferTooSmall;
    // One character is held back for the terminator: a buffer of 8 takes a record of up to 7
    // bytes. The load shrinks `characters`, so its size is then the terminator's index.
    MutableByteSpan characters = ToMutableByteSpan(text.data(), text.size() - 1);
    CHIP_TRY(LoadCryptoStorageKey(type, id, characters));
    text[characters.size()] = '\0';
    return Error::kNone;
}

CHIP_ERROR SignWithECDSA256Key(KovaHalCryptoKeyType type, uint32_t id, ByteSpan message,
                               MutableByteSpan& out) {
    const kova::CryptoKey key = kova::make_crypto_key(KovaHalCryptoPartitionMain);
    CHIP_TRY(Read(key, type, id));
    // An unwrapped key is still used; it only leaves a note in the log.
    if(!kova::is_wrapped(*key))
        LogDetail(LogModule::kCrypto, "WARNING: Using unwrapped private key");

    std::array<uint8_t, kCryptoMaxSignatureSize> buffer{};
    MutableByteSpan der(buffer);
    if(!Sign(*key, message, der)) {
        LogError(LogModule::kCrypto, "Failed to sign message with device private key");
        return Error::kInternal;
    }
    // The engine gives DER, whose length varies, while the callers need r and s at fixed widths.
    return Crypto::EcdsaAsn1SignatureToRaw(der, out);
}

} // namespace chip::DeviceLayer::WMR
