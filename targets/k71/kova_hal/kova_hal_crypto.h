/// The radio processor's crypto engine: AES, ECDSA, HMAC, SHA and key wrapping.
///
/// The radio processor must be running, so open the record "wifi" first. A handle belongs to one
/// thread at a time. A failure of the engine is logged and answered with false; a size outside
/// those given here is a broken contract and stops the system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lib/kova/core/owned.h"

/// A wrapped key is one that only this device's engine can turn back into the key.
enum KovaHalCryptoWrappingMode : uint8_t {
    KovaHalCryptoWrappingModeOff,
    KovaHalCryptoWrappingModeOn,
};

enum KovaHalCryptoAesMode : uint8_t {
    KovaHalCryptoAesModeCBC,
    KovaHalCryptoAesModeECB,
    KovaHalCryptoAesModeCTR,
};

enum KovaHalCryptoEcdsaMode : uint8_t {
    KovaHalCryptoEcdsaModeSha256,
    KovaHalCryptoEcdsaModeSha384,
    KovaHalCryptoEcdsaModeSha512,
};

enum KovaHalCryptoHmacShaMode : uint8_t {
    KovaHalCryptoHmacShaModeSha1,
    KovaHalCryptoHmacShaModeSha256,
    KovaHalCryptoHmacShaModeSha384,
    KovaHalCryptoHmacShaModeSha512,
};

enum KovaHalCryptoShaMode : uint8_t {
    KovaHalCryptoShaModeSha1,
    KovaHalCryptoShaModeSha256,
    KovaHalCryptoShaModeSha384,
    KovaHalCryptoShaModeSha512,
    KovaHalCryptoShaModeSha244, ///< SHA-224.
    KovaHalCryptoShaModeMAX,
};

inline constexpr size_t kCryptoAesBlockSize = 16;
inline constexpr size_t kCryptoP224PrivateKeySize = 28;
inline constexpr size_t kCryptoP256PrivateKeySize = 32;
inline constexpr size_t kCryptoP224PublicKeySize = 57;
inline constexpr size_t kCryptoP256PublicKeySize = 65;
inline constexpr size_t kCryptoMaxSignatureSize = 72;

/// The initialisation vector of every wrapped key: the build setting QELO_WRAP_IV.
extern const std::array<uint8_t, kCryptoAesBlockSize> wrap_iv;

struct KovaHalCryptoAes;
struct KovaHalCryptoEcdsa;
struct KovaHalCryptoHmac;

/// Copies a key of 16, 24 or 32 bytes. A wrapped 24-byte key occupies 32 bytes.
KovaHalCryptoAes* kova_hal_crypto_aes_init(KovaHalCryptoAesMode mode, const uint8_t* key,
                                           size_t key_size, KovaHalCryptoWrappingMode wrapping);

void kova_hal_crypto_aes_deinit(KovaHalCryptoAes* handle);

template <>
struct kova::Free<KovaHalCryptoAes> : kova::FreeWith<kova_hal_crypto_aes_deinit> {};

/// `length` is a multiple of 16, at most 1400. Only ECB may go without an `iv`.
[[nodiscard]] bool kova_hal_crypto_aes_encrypt(KovaHalCryptoAes* handle, const uint8_t* iv,
                                               const uint8_t* input, uint16_t length,
                                               uint8_t* output);

[[nodiscard]] bool kova_hal_crypto_aes_decrypt(KovaHalCryptoAes* handle, const uint8_t* iv,
                                               const uint8_t* input, uint16_t length,
                                               uint8_t* output);

/// A `key_length` of 28 selects P-224 and 32 selects P-256; a wrapped key occupies 32 bytes either
/// way. The key is not copied and must outlive the handle.
KovaHalCryptoEcdsa* kova_hal_crypto_ecdsa_sign_init(KovaHalCryptoEcdsaMode mode,
                                                    const uint8_t* private_key, uint32_t key_length,
                                                    KovaHalCryptoWrappingMode wrapping);

/// The key is an uncompressed point of 57 or 65 bytes. It is not copied and must outlive the
/// handle.
KovaHalCryptoEcdsa* kova_hal_crypto_ecdsa_verify_init(KovaHalCryptoEcdsaMode mode,
                                                      const uint8_t* public_key,
                                                      uint32_t key_length);

void kova_hal_crypto_ecdsa_deinit(KovaHalCryptoEcdsa* handle);

template <>
struct kova::Free<KovaHalCryptoEcdsa> : kova::FreeWith<kova_hal_crypto_ecdsa_deinit> {};

/// Hashes and signs `message`. `output` must hold `kCryptoMaxSignatureSize` bytes and receives a
/// DER signature; `output_length` gives the capacity and receives the signature's length.
[[nodiscard]] bool kova_hal_crypto_ecdsa_sign(KovaHalCryptoEcdsa* handle, const uint8_t* message,
                                              uint16_t length, uint8_t* output,
                                              size_t* output_length);

/// True only for a valid DER signature of `message`.
[[nodiscard]] bool kova_hal_crypto_ecdsa_verify(KovaHalCryptoEcdsa* handle, const uint8_t* message,
                                                uint16_t length, const uint8_t* signature,
                                                uint16_t signature_length);

/// For a wrapped key, `key_size` is the wrapped size. The key is not copied and must outlive the
/// handle.
KovaHalCryptoHmac* kova_hal_crypto_hmac_init(KovaHalCryptoHmacShaMode mode, const uint8_t* key,
                                             size_t key_size, KovaHalCryptoWrappingMode wrapping);

void kova_hal_crypto_hmac_deinit(KovaHalCryptoHmac* handle);

template <>
struct kova::Free<KovaHalCryptoHmac> : kova::FreeWith<kova_hal_crypto_hmac_deinit> {};

/// `output_length` must be the digest size of the handle's hash.
[[nodiscard]] bool kova_hal_crypto_hmac_digest(KovaHalCryptoHmac* handle, const uint8_t* input,
                                               uint16_t length, uint8_t* output,
                                               size_t output_length);

/// `length` must not be 0, and `digest_length` must be the digest size of the hash.
[[nodiscard]] bool kova_hal_crypto_sha(KovaHalCryptoShaMode mode, const uint8_t* message,
                                       uint16_t length, uint8_t* digest, size_t digest_length);

/// The room that `kova_hal_crypto_wrap_key` needs for a key of this size.
size_t kova_hal_crypto_wrapped_size(size_t key_size);

/// Wraps a key of at most 1400 bytes. A failure of the engine stops the system.
void kova_hal_crypto_wrap_key(uint32_t key_size, const uint8_t* key, uint8_t* wrapped_key);

/// The room that `kova_hal_crypto_hmac_wrap_key` needs for a key of this size.
size_t kova_hal_crypto_hmac_wrapped_size(size_t key_size, KovaHalCryptoHmacShaMode mode);

/// Pads and wraps an HMAC key of at most 1400 bytes, and reports the size that it came to. A
/// failure of the engine stops the system.
void kova_hal_crypto_hmac_wrap_key(uint32_t key_size, const uint8_t* key,
                                   KovaHalCryptoHmacShaMode mode, uint8_t* wrapped_key,
                                   size_t* wrapped_size);
