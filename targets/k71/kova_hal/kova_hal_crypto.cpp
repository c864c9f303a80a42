/*
 * Translates the firmware's crypto calls into requests to the radio processor's engine. An init
 * function validates the mode and, for AES and ECDSA, the key size, and stores them in a
 * heap-allocated handle around the engine's own configuration; each operation then adds its
 * message to that configuration and submits it. Since operations write to the handle, two of them
 * must not overlap on it. Key wrapping and the use of wrapped keys share `set_key_config`, so both
 * give the engine the same vector.
 */
#include "targets/k71/kova_hal/kova_hal_crypto.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "platform/radio/sl_si91x_crypto.h"

// The configuration contains the key itself, so the caller's copy may go after init. The pointers
// to message and vector are replaced on each run and mean nothing between runs.
struct KovaHalCryptoAes {
    sl_si91x_aes_config_t config;
};

// Holds a pointer to the caller's key, and only the one for its operation: the private key for
// signing, the public key for verifying. The other stays null.
struct KovaHalCryptoEcdsa {
    sl_si91x_ecdsa_config_t config;
};

// Like the ECDSA handle, it points to the caller's key and holds no copy.
struct KovaHalCryptoHmac {
    sl_si91x_hmac_config_t config;
};

namespace {

constexpr const char* TAG = "Crypto";

// In this table and the next three, the position is the value of the matching enumerator in the
// header, so both must change together.
constexpr std::array kAesModes = {SlAesMode::Cbc, SlAesMode::Ecb, SlAesMode::Ctr};
constexpr std::array kEcdsaHashes = {SlEcdsaHash::Sha256, SlEcdsaHash::Sha384, SlEcdsaHash::Sha512};
constexpr std::array kHmacModes = {SlHmacMode::Sha1, SlHmacMode::Sha256, SlHmacMode::Sha384,
                                   SlHmacMode::Sha512};
constexpr std::array kShaModes = {SlShaMode::Sha1, SlShaMode::Sha256, SlShaMode::Sha384,
                                  SlShaMode::Sha512, SlShaMode::Sha224};

/// In the order of the SHA modes, with which the HMAC modes begin.
constexpr std::array<uint8_t, kShaModes.size()> kDigestSizes = {20, 32, 48, 64, 28};

// The engine's signature length is a single byte. Longer lengths are cut to 255, because a plain
// cast would turn 256 into 0.
constexpr size_t kMaxSignatureField = std::numeric_limits<uint8_t>::max();

// Modes come from callers as plain numbers, so one past the end of the table stops the system
// before the read.
template <typename Table>
auto look_up(const Table& table, uint8_t mode) {
    kova_check(mode < table.size());
    return table[mode];
}

// A multiple of `unit` stays as it is: with a unit of 16, 24 becomes 32, 32 stays 32 and 0 stays
// 0.
size_t round_up(size_t size, size_t unit) {
    return (size + unit - 1) / unit * unit;
}

// `size` is what the engine is told, which for a wrapped AES key is the size before wrapping. The
// vector is filled in for plain keys too, because `wrap` passes its key as a plain one and needs
// it. With a different vector at use than at wrapping, the first block of the key would come out
// wrong.
void set_key_config(SlKeyConfig& config, size_t size, KovaHalCryptoWrappingMode wrapping) {
    config.type =
        wrapping == KovaHalCryptoWrappingModeOn ? SlKeyType::Wrapped : SlKeyType::Transparent;
    config.size = static_cast<uint32_t>(size);
    config.wrap_iv_mode = SlWrapIvMode::Cbc;
    std::ranges::copy(wrap_iv, config.wrap_iv);
}

sl_status_t run_aes(KovaHalCryptoAes* handle, SlAesDirection direction, const uint8_t* iv,
                    const uint8_t* input, uint16_t length, uint8_t* output) {
    kova_check(handle && input && output);
    // The largest length that passes is 1392, the last multiple of 16 up to 1400. Whole blocks are
    // required in CTR mode too.
    kova_check(length % kCryptoAesBlockSize == 0 && length <= kSlCryptoMaxDataSize);
    kova_check(iv || handle->config.mode == SlAesMode::Ecb);
    handle->config.direction = direction;
    handle->config.message = input;
    handle->config.message_length = length;
    // Taken anew from the argument on each run. To continue a CBC message over several calls, the
    // caller passes the last ciphertext block as the next vector.
    handle->config.iv = iv;
    return sl_si91x_aes(&handle->config, output);
}

// The curve is recognised by the key's length alone, and the caller supplies the two lengths that
// are valid for its kind of key. When verifying, 65 selects P-256, while 32, a private key's
// length, stops the system.
KovaHalCryptoEcdsa* make_ecdsa(SlEcdsaOperation operation, KovaHalCryptoEcdsaMode mode,
                               size_t key_length, size_t p224_length, size_t p256_length) {
    if(key_length != p224_length && key_length != p256_length) kova_crash("Invalid key size");
    // The braces zero the configuration. The sign and verify functions rely on this to tell by a
    // null key that a handle was made for the other operation.
    auto* handle = new KovaHalCryptoEcdsa{};
    handle->config.operation = operation;
    handle->config.curve =
        key_length == p224_length ? SlEcdsaCurve::Secp224r1 : SlEcdsaCurve::Secp256r1;
    handle->config.hash = look_up(kEcdsaHashes, mode);
    return handle;
}

/// Pads for `hmac_mode` unless that is empty. Returns the key size as the engine left it.
uint32_t wrap(uint32_t key_size, const uint8_t* key, SlHmacMode hmac_mode, uint8_t* wrapped_key) {
    kova_assert(key && wrapped_key);
    // Must precede the copy of the key into the configuration.
    kova_check(key_size <= kSlCryptoMaxDataSize);
    // The configuration has the key's bytes inside it, so it is kept off the calling thread's
    // stack.
    const auto config = std::make_unique<sl_si91x_wrap_config_t>();
    // The key goes in unwrapped, hence the plain type, although the result is a wrapped one.
    set_key_config(config->key_config, key_size, KovaHalCryptoWrappingModeOff);
    // The zero value means no padding, so no entry of `kHmacModes` may be zero.
    config->padding = hmac_mode != SlHmacMode{};
    config->hmac_mode = hmac_mode;
    std::copy_n(key, key_size, config->key);

    if(const sl_status_t status = sl_si91x_wrap(config.get(), wrapped_key)) {
        KOVA_LOG_E(TAG, "Failed to wrap key: 0x%08lX", status);
        kova_crash("Failed to wrap key");
    }
    return config->key_config.size;
}

} // namespace

// `constinit` guarantees that the vector is ready before any constructor of a static object runs.
constinit const std::array<uint8_t, kCryptoAesBlockSize> wrap_iv = {QELO_WRAP_IV_BYTES};

KovaHalCryptoAes* kova_hal_crypto_aes_init(KovaHalCryptoAesMode mode, const uint8_t* key,
                                           size_t key_size, KovaHalCryptoWrappingMode wrapping) {
    kova_check(key);
    if(key_size != 16 && key_size != 24 && key_size != 32) kova_crash("Invalid key size");
    auto* handle = new KovaHalCryptoAes{};
    handle->config.mode = look_up(kAesModes, mode);
    // Only a starting value: `run_aes` sets the direction before each use.
    handle->config.direction = SlAesDirection::Encrypt;
    set_key_config(handle->config.key_config, key_size, wrapping);
    const bool wrapped = wrapping == KovaHalCryptoWrappingModeOn;
    // A wrapped key is copied with its padding: for 24 bytes the copy takes 32, while the
    // configured size remains 24. The caller's buffer must hold that many.
    std::copy_n(key, wrapped ? kova_hal_crypto_wrapped_size(key_size) : key_size,
                handle->config.key);
    return handle;
}

// Accepts null, unlike its ECDSA and HMAC counterparts, which stop the system on it.
void kova_hal_crypto_aes_deinit(KovaHalCryptoAes* handle) {
    delete handle;
}

bool kova_hal_crypto_aes_encrypt(KovaHalCryptoAes* handle, const uint8_t* iv, const uint8_t* input,
                                 uint16_t length, uint8_t* output) {
    const sl_status_t status = run_aes(handle, SlAesDirection::Encrypt, iv, input, length, output);
    if(status) KOVA_LOG_E(TAG, "AES encryption failed, Error Code : 0x%08lX", status);
    return status == kSlStatusOk;
}

bool kova_hal_crypto_aes_decrypt(KovaHalCryptoAes* handle, const uint8_t* iv, const uint8_t* input,
                                 uint16_t length, uint8_t* output) {
    const sl_status_t status = run_aes(handle, SlAesDirection::Decrypt, iv, input, length, output);
    if(status) KOVA_LOG_E(TAG, "AES decryption failed, Error Code : 0x%08lX", status);
    return status == kSlStatusOk;
}

KovaHalCryptoEcdsa* kova_hal_crypto_ecdsa_sign_init(KovaHalCryptoEcdsaMode mode,
                                                    const uint8_t* private_key, uint32_t key_length,
                                                    KovaHalCryptoWrappingMode wrapping) {
    KovaHalCryptoEcdsa* handle = make_ecdsa(SlEcdsaOperation::Sign, mode, key_length,
                                            kCryptoP224PrivateKeySize, kCryptoP256PrivateKeySize);
    handle->config.private_key = private_key;
    // The curve was chosen from the length before wrapping, but the engine needs the length of
    // what it reads: a wrapped P-224 key has 28 bytes by the first measure and 32 by the second.
    handle->config.private_key_length =
        wrapping == KovaHalCryptoWrappingModeOn
            ? static_cast<uint32_t>(kova_hal_crypto_wrapped_size(key_length))
            : key_length;
    // The size is 0 here because the length travels in `private_key_length`; only the key type and
    // the wrapping vector matter.
    set_key_config(handle->config.key_config, 0, wrapping);
    return handle;
}

KovaHalCryptoEcdsa* kova_hal_crypto_ecdsa_verify_init(KovaHalCryptoEcdsaMode mode,
                                                      const uint8_t* public_key,
                                                      uint32_t key_length) {
    // A public key is not wrapped, so the key configuration stays zeroed.
    KovaHalCryptoEcdsa* handle = make_ecdsa(SlEcdsaOperation::Verify, mode, key_length,
                                            kCryptoP224PublicKeySize, kCryptoP256PublicKeySize);
    handle->config.public_key = public_key;
    handle->config.public_key_length = key_length;
    return handle;
}

void kova_hal_crypto_ecdsa_deinit(KovaHalCryptoEcdsa* handle) {
    kova_check(handle);
    delete handle;
}

bool kova_hal_crypto_ecdsa_sign(KovaHalCryptoEcdsa* handle, const uint8_t* message, uint16_t length,
                                uint8_t* output, size_t* output_length) {
    // The test of `private_key` also turns away a handle made for verifying.
    kova_check(handle && message && output && output_length && handle->config.private_key);
    sl_si91x_ecdsa_config_t& config = handle->config;
    config.message = message;
    config.message_length = length;
    // Goes in as the capacity of `output` and is read back as the signature's length. After a
    // failure the caller's `output_length` is unchanged.
    config.signature_length = static_cast<uint8_t>(std::min(*output_length, kMaxSignatureField));
    if(sl_si91x_ecdsa(&config, output) != kSlStatusOk) {
        KOVA_LOG_E(TAG, "Failed to sign data");
        return false;
    }
    *output_length = config.signature_length;
    return true;
}

bool kova_hal_crypto_ecdsa_verify(KovaHalCryptoEcdsa* handle, const uint8_t* message,
                                  uint16_t length, const uint8_t* signature,
                                  uint16_t signature_length) {
    kova_check(handle && message && signature && handle->config.public_key);
    sl_si91x_ecdsa_config_t& config = handle->config;
    config.message = message;
    config.message_length = length;
    config.signature = signature;
    // Without the limit, a length of 328 would become 72, and the bytes after a genuine signature
    // would go unnoticed. A length of 255 is still beyond any valid signature here.
    config.signature_length =
        static_cast<uint8_t>(std::min<size_t>(signature_length, kMaxSignatureField));

    // Starts as invalid, so only an explicit 1 from the engine counts as a match.
    uint8_t result = 0;
    if(const sl_status_t status = sl_si91x_ecdsa(&config, &result)) {
        KOVA_LOG_E(TAG, "Failed to verify data, Error Code : 0x%08lX", status);
        return false;
    }
    // A signature that does not match is an ordinary outcome and is logged for debugging only,
    // whereas an engine failure above is an error. The caller gets false for both.
    if(result != 1) KOVA_LOG_D(TAG, "Failed to verify data");
    return result == 1;
}

KovaHalCryptoHmac* kova_hal_crypto_hmac_init(KovaHalCryptoHmacShaMode mode, const uint8_t* key,
                                             size_t key_size, KovaHalCryptoWrappingMode wrapping) {
    kova_check(key);
    auto* handle = new KovaHalCryptoHmac{};
    handle->config.mode = look_up(kHmacModes, mode);
    handle->config.key = key;
    set_key_config(handle->config.key_config, key_size, wrapping);
    return handle;
}

void kova_hal_crypto_hmac_deinit(KovaHalCryptoHmac* handle) {
    kova_check(handle);
    delete handle;
}

bool kova_hal_crypto_hmac_digest(KovaHalCryptoHmac* handle, const uint8_t* input, uint16_t length,
                                 uint8_t* output, size_t output_length) {
    kova_check(handle && input && output);
    // The handle keeps the engine's value, not the table index, so the index is searched for:
    // `Sha384` is found at 2, which gives 48 bytes. The search always succeeds, because init took
    // the mode from this same table.
    const auto mode = std::ranges::find(kHmacModes, handle->config.mode) - kHmacModes.begin();
    kova_check(output_length == kDigestSizes[static_cast<size_t>(mode)]);
    handle->config.message = input;
    handle->config.message_length = length;
    const sl_status_t status = sl_si91x_hmac(&handle->config, output);
    if(status) KOVA_LOG_E(TAG, "Failed to compute HMAC");
    return status == kSlStatusOk;
}

bool kova_hal_crypto_sha(KovaHalCryptoShaMode mode, const uint8_t* message, uint16_t length,
                         uint8_t* digest, size_t digest_length) {
    // Guards both tables indexed below. The last valid mode, 4, selects `Sha224` and 28 bytes.
    if(mode >= KovaHalCryptoShaModeMAX) kova_crash("Invalid SHA mode");
    kova_check(message && length != 0 && digest && digest_length == kDigestSizes[mode]);
    const sl_status_t status = sl_si91x_sha(kShaModes[mode], message, length, digest);
    if(status) KOVA_LOG_E(TAG, "Failed, Error Code : 0x%08lX", status);
    return status == kSlStatusOk;
}

size_t kova_hal_crypto_wrapped_size(size_t key_size) {
    return round_up(key_size, kCryptoAesBlockSize);
}

// No padding is asked for, so the engine must report the size it was given, even where the output
// takes more room: 28 for a P-224 key that fills 32 bytes.
void kova_hal_crypto_wrap_key(uint32_t key_size, const uint8_t* key, uint8_t* wrapped_key) {
    if(wrap(key_size, key, SlHmacMode{}, wrapped_key) != key_size) kova_crash("Invalid key size");
}

size_t kova_hal_crypto_hmac_wrapped_size(size_t key_size, KovaHalCryptoHmacShaMode mode) {
    // SHA-1 and SHA-256 work on blocks of 64 bytes, the two larger hashes on 128. The comparison
    // relies on the order of the enumeration.
    const size_t hash_block = mode <= KovaHalCryptoHmacShaModeSha256 ? 64 : 128;
    // With SHA-256, a key of 40 bytes needs 48, and one of 100 exceeds the hash block and needs
    // 128. With SHA-512 the same 100 bytes need only 112.
    return round_up(key_size, key_size > hash_block ? hash_block : kCryptoAesBlockSize);
}

// The reported size, not the original one, is what `kova_hal_crypto_hmac_init` expects as
// `key_size` when it is given the wrapped key.
void kova_hal_crypto_hmac_wrap_key(uint32_t key_size, const uint8_t* key,
                                   KovaHalCryptoHmacShaMode mode, uint8_t* wrapped_key,
                                   size_t* wrapped_size) {
    kova_assert(wrapped_size);
    *wrapped_size = wrap(key_size, key, look_up(kHmacModes, mode), wrapped_key);
}
