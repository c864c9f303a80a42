/// The radio processor's crypto engine and its true random number generator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/radio/sl_status.h"

/// The longest AES message, and the longest key that can be wrapped.
inline constexpr size_t kSlCryptoMaxDataSize = 1400;
inline constexpr size_t kSlCryptoIvSize = 16;
inline constexpr size_t kSlTrngKeyWords = 4;
inline constexpr size_t kSlTrngMaxRequest = 1024;

enum class SlKeyType : uint8_t {
    Transparent = 0,
    Wrapped = 1
};
enum class SlWrapIvMode : uint8_t {
    None = 0,
    Cbc = 1
};
enum class SlAesMode : uint8_t {
    Cbc = 1,
    Ecb = 2,
    Ctr = 3
};
enum class SlAesDirection : uint8_t {
    Encrypt = 1,
    Decrypt = 2
};
enum class SlEcdsaOperation : uint8_t {
    Sign = 2,
    Verify = 3
};
enum class SlEcdsaCurve : uint8_t {
    Secp256r1 = 7,
    Secp224r1 = 14
};
enum class SlEcdsaHash : uint8_t {
    Sha256 = 1,
    Sha384 = 2,
    Sha512 = 3
};
enum class SlHmacMode : uint8_t {
    Sha1 = 1,
    Sha256 = 2,
    Sha384 = 3,
    Sha512 = 4
};
enum class SlShaMode : uint8_t {
    Sha1 = 1,
    Sha256 = 2,
    Sha384 = 3,
    Sha512 = 4,
    Sha224 = 5
};

/// How the engine is to take a key. The IV counts only for a wrapped one.
struct SlKeyConfig {
    SlKeyType type;
    uint8_t slot;
    SlWrapIvMode wrap_iv_mode;
    uint8_t wrap_iv[kSlCryptoIvSize];
    uint32_t size;
};

struct sl_si91x_aes_config_t {
    SlAesMode mode;
    SlAesDirection direction;
    uint16_t message_length;
    const uint8_t* message;
    const uint8_t* iv;
    SlKeyConfig key_config; ///< Its size is that of the plain key.
    uint8_t key[32];
};

struct sl_si91x_ecdsa_config_t {
    SlEcdsaOperation operation;
    SlEcdsaCurve curve;
    SlEcdsaHash hash;
    uint8_t signature_length; ///< Signing takes the room in the output here, and leaves the length.
    const uint8_t* signature;
    const uint8_t* private_key;
    uint32_t private_key_length;
    const uint8_t* public_key;
    uint32_t public_key_length;
    const uint8_t* message;
    uint16_t message_length;
    SlKeyConfig key_config;
};

struct sl_si91x_hmac_config_t {
    SlHmacMode mode;
    uint16_t message_length;
    const uint8_t* message;
    SlKeyConfig key_config;
    const uint8_t* key;
};

struct sl_si91x_wrap_config_t {
    SlKeyConfig key_config; ///< With padding, its size comes back as that of the wrapped key.
    bool padding;           ///< Prepares the key for `hmac_mode`.
    SlHmacMode hmac_mode;
    uint8_t key[kSlCryptoMaxDataSize];
};

sl_status_t sl_si91x_aes(const sl_si91x_aes_config_t* config, uint8_t* output);

/// Signing writes a DER signature. Verifying writes one byte, which is 1 for a valid signature.
sl_status_t sl_si91x_ecdsa(sl_si91x_ecdsa_config_t* config, uint8_t* output);

sl_status_t sl_si91x_hmac(const sl_si91x_hmac_config_t* config, uint8_t* output);
sl_status_t sl_si91x_sha(SlShaMode mode, const uint8_t* message, uint16_t length, uint8_t* digest);

/// Writes whole blocks of 16 bytes. With padding, a key longer than the block of its hash comes to
/// a multiple of that block.
sl_status_t sl_si91x_wrap(sl_si91x_wrap_config_t* config, uint8_t* output);

/// The generator's health check.
sl_status_t sl_si91x_trng_entropy();

/// The generator gives nothing until it has had a key since the last boot.
sl_status_t sl_si91x_trng_program_key(const uint32_t* key, size_t words);
sl_status_t sl_si91x_trng_get_random_num(uint8_t* buffer, size_t size);
