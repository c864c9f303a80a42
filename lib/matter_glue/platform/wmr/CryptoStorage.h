/// The Matter providers' way into the main partition of the key store. Nothing is cached.
#pragma once

#include "platform/matter/core/span.h"
#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"

namespace chip::DeviceLayer::WMR {

CHIP_ERROR TranslateKovaHalCryptoStatus(KovaHalCryptoStatus status);

/// A null buffer must have no size.
MutableByteSpan ToMutableByteSpan(char* buffer, size_t size);

/// Copies a record and shrinks `out` to it, or gives kBufferTooSmall.
CHIP_ERROR LoadCryptoStorageKey(KovaHalCryptoKeyType type, uint32_t id, MutableByteSpan& out);

/// Copies a record and puts a terminator after it, or gives kBufferTooSmall.
CHIP_ERROR LoadCryptoStorageText(KovaHalCryptoKeyType type, uint32_t id, MutableCharSpan text);

/// Loads a little-endian number, or a structure of them. A shorter record is extended with zeros.
/// A failure leaves `value` as it was.
template <typename T>
CHIP_ERROR LoadCryptoStorageValue(KovaHalCryptoKeyType type, uint32_t id, T& value) {
    T loaded{};
    MutableByteSpan bytes = MutableBytesOf(loaded);
    CHIP_TRY(LoadCryptoStorageKey(type, id, bytes));
    value = loaded;
    return Error::kNone;
}

/// Has the crypto engine sign with a stored P-256 key, and shrinks `out` to r and s.
CHIP_ERROR SignWithECDSA256Key(KovaHalCryptoKeyType type, uint32_t id, ByteSpan message,
                               MutableByteSpan& out);

} // namespace chip::DeviceLayer::WMR
