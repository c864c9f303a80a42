/*
 * Turns requests for AES, ECDSA, HMAC, SHA, key wrapping and random numbers into calls of the
 * simulated crypto engine. Arguments are checked first and refused with kSlStatusInvalidParameter;
 * the work then runs through radio::command, where wrapped keys are unwrapped and results go out
 * through deliver. What the engine turns down comes back as kBadParameter, or as kWrongState for
 * random numbers.
 */
#include "platform/radio/sl_si91x_crypto.h"

#include <algorithm>

#include "platform/radio/driver.h"
#include "sim/radio/crypto_engine.h"

namespace {

namespace engine = sim::radio::crypto;
using engine::View;
using sim::Bytes;
using sim::radio::kBadParameter;

constexpr std::chrono::milliseconds kEcdsaTime{5};

/// SHA and HMAC modes number the hashes alike, from 1, in the engine's order.
template <typename Mode>
std::optional<engine::Hash> hash_of(Mode mode, Mode last) {
    // `Mode{}` is 0, which names no hash. SlShaMode::Sha224 is 5 and becomes 4; with `last` at
    // SlHmacMode::Sha512, 4 becomes 3 and 5 is refused.
    if(mode == Mode{} || mode > last) return std::nullopt;
    return static_cast<engine::Hash>(static_cast<uint8_t>(mode) - 1);
}

// Only slot 0 is accepted, and a wrapped key must name CBC. For a transparent key the wrap mode is
// ignored.
bool is_usable(const SlKeyConfig& config) {
    return config.slot == 0 &&
           (config.type == SlKeyType::Transparent || config.wrap_iv_mode == SlWrapIvMode::Cbc);
}

// The rest of this namespace runs in the world.

std::optional<Bytes> plain_key(const SlKeyConfig& config, View key) {
    if(config.type == SlKeyType::Wrapped) return engine::unwrap(key, config.wrap_iv);
    return Bytes(key.begin(), key.end());
}

// Copies the whole result without being told the room in `output`, so the caller must provide
// enough, such as 32 bytes for a SHA-256 digest.
sl_status_t deliver(const std::optional<Bytes>& result, uint8_t* output) {
    if(!result) return kBadParameter;
    std::ranges::copy(*result, output);
    return kSlStatusOk;
}

sl_status_t run_ecdsa(sl_si91x_ecdsa_config_t& config, uint8_t* output) {
    const engine::Curve curve =
        config.curve == SlEcdsaCurve::Secp224r1 ? engine::Curve::P224 : engine::Curve::P256;
    // No 1 is taken off here, unlike in hash_of: this enum lacks SHA-1, so its Sha256 is already
    // 1, the value that SlShaMode::Sha256 gets from 2 - 1.
    const auto hash = static_cast<engine::Hash>(config.hash);
    const View message(config.message, config.message_length);

    if(config.operation == SlEcdsaOperation::Verify) {
        const std::optional valid =
            engine::verify(curve, hash, {config.public_key, config.public_key_length}, message,
                           {config.signature, config.signature_length});
        if(!valid) return kBadParameter;
        // A signature that does not match still returns kSlStatusOk; the byte written, 0 or 1, is
        // the verdict.
        output[0] = *valid;
        return kSlStatusOk;
    }

    const std::optional key =
        plain_key(config.key_config, {config.private_key, config.private_key_length});
    const std::optional signature = key ? engine::sign(curve, hash, *key, message) : std::nullopt;
    // Has to come before the room is overwritten with the length. It also keeps the size within
    // the uint8_t that it is narrowed to.
    if(!signature || signature->size() > config.signature_length) return kBadParameter;
    config.signature_length = static_cast<uint8_t>(signature->size());
    return deliver(signature, output);
}

} // namespace

sl_status_t sl_si91x_aes(const sl_si91x_aes_config_t* config, uint8_t* output) {
    if(config->mode == SlAesMode{} || config->mode > SlAesMode::Ctr ||
       config->message_length > kSlCryptoMaxDataSize || !is_usable(config->key_config) ||
       config->key_config.size > sizeof(config->key)) {
        return kSlStatusInvalidParameter;
    }
    return radio::command(__func__, [&] {
        // Takes the whole 32-byte array, which is cut to the key's size below, so a 16-byte key is
        // the first half.
        const std::optional key = plain_key(config->key_config, config->key);
        const auto mode = static_cast<engine::AesMode>(static_cast<uint8_t>(config->mode) - 1);
        return deliver(engine::aes(mode, config->direction == SlAesDirection::Encrypt,
                                   View(*key).first(config->key_config.size),
                                   {config->iv, config->iv ? kSlCryptoIvSize : 0},
                                   {config->message, config->message_length}),
                       output);
    });
}

sl_status_t sl_si91x_ecdsa(sl_si91x_ecdsa_config_t* config, uint8_t* output) {
    if(config->hash == SlEcdsaHash{} || config->hash > SlEcdsaHash::Sha512 ||
       !is_usable(config->key_config)) {
        return kSlStatusInvalidParameter;
    }
    return radio::command(__func__, kEcdsaTime, [&] { return run_ecdsa(*config, output); });
}

sl_status_t sl_si91x_hmac(const sl_si91x_hmac_config_t* config, uint8_t* output) {
    const std::optional hash = hash_of(config->mode, SlHmacMode::Sha512);
    if(!hash || !is_usable(config->key_config)) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        const View given(config->key, config->key_config.size);
        const View message(config->message, config->message_length);
        // plain_key does not serve for a wrapped HMAC key, which was prepared for its hash and
        // needs that hash to be unwrapped. The size is then that of the wrapped key, as
        // sl_si91x_wrap leaves it.
        if(config->key_config.type == SlKeyType::Transparent) {
            return deliver(engine::hmac(*hash, given, message), output);
        }
        const std::optional key = engine::unwrap_hmac_key(*hash, given, config->key_config.wrap_iv);
        return key ? deliver(engine::hmac(*hash, *key, message), output) : kBadParameter;
    });
}

sl_status_t sl_si91x_sha(SlShaMode mode, const uint8_t* message, uint16_t length, uint8_t* digest) {
    const std::optional hash = hash_of(mode, SlShaMode::Sha224);
    if(!hash) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        return deliver(engine::digest(*hash, {message, length}), digest);
    });
}

sl_status_t sl_si91x_wrap(sl_si91x_wrap_config_t* config, uint8_t* output) {
    SlKeyConfig& key_config = config->key_config;
    const std::optional hash = hash_of(config->hmac_mode, SlHmacMode::Sha512);
    // Without padding hmac_mode is not used, so an unknown one passes. With padding, `*hash` below
    // relies on this check.
    if(key_config.size > sizeof(config->key) || key_config.wrap_iv_mode != SlWrapIvMode::Cbc ||
       (config->padding && !hash)) {
        return kSlStatusInvalidParameter;
    }
    return radio::command(__func__, [&] {
        const View key(config->key, key_config.size);
        if(!config->padding) return deliver(engine::wrap(key, key_config.wrap_iv), output);
        const Bytes wrapped = engine::wrap_hmac_key(*hash, key, key_config.wrap_iv);
        key_config.size = static_cast<uint32_t>(wrapped.size());
        return deliver(wrapped, output);
    });
}

sl_status_t sl_si91x_trng_entropy() {
    return radio::command(__func__, [] { return kSlStatusOk; });
}

sl_status_t sl_si91x_trng_program_key(const uint32_t* key, size_t words) {
    if(!key || words != kSlTrngKeyWords) return kSlStatusInvalidParameter;
    // The key's words are not passed on; the engine is told just that a key has been programmed.
    return radio::command(__func__, [] {
        engine::program_generator_key();
        return kSlStatusOk;
    });
}

sl_status_t sl_si91x_trng_get_random_num(uint8_t* buffer, size_t size) {
    if(size == 0 || size > kSlTrngMaxRequest) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        return engine::generate({buffer, size}) ? kSlStatusOk : sim::radio::kWrongState;
    });
}
