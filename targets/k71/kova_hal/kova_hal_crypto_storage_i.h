/// What the two halves of the key store share.
#pragma once

#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"

inline constexpr char kCryptoStorageTag[] = "KovaHalCryptoStorage";

inline constexpr uint32_t kCryptoKeyMagic = 0x5452564C;

inline bool is_valid_key(const KovaHalCryptoKey* key) {
    return key && key->header.magic_number == kCryptoKeyMagic;
}
