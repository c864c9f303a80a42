/*
 * Runs each operation to completion within its call, so only two things last between calls. One is
 * the device secret, which lives in a state file and under which wrap and unwrap encrypt keys with
 * AES-CBC. The other is a flag that says whether the random generator has a key. Signing and
 * verifying hash the message with digest first, and the HMAC key functions reduce a long key
 * before they hand it to wrap.
 */
#include "sim/radio/crypto_engine.h"

#include <algorithm>
#include <array>

#include <mbedtls/aes.h>
#include <mbedtls/ecdsa.h>
#include <mbedtls/md.h>

#include "sim/radio/processor.h"
#include "sim/random.h"
#include "sim/state_file.h"

// The firmware shares this copy of mbedTLS, and may have been interrupted inside it. So only
// modules that keep no state of their own and take no mutex can be used here, which rules out PSA.

namespace sim::radio::crypto {
namespace {

constexpr size_t kSecretSize = 32;

StateFile secret_file("device_secret.bin", kSecretSize, 0);

// Lasts for one boot: program_generator_key sets it, and the hook clears it at shutdown.
bool generator_has_key = false;
const PowerHook forget_generator_key(nullptr, [] { generator_has_key = false; });

// Frees the context's big numbers on every return from sign and verify. A copy would share their
// memory and free it twice.
struct EcdsaContext : mbedtls_ecdsa_context {
    EcdsaContext() { mbedtls_ecdsa_init(this); }
    EcdsaContext(const EcdsaContext&) = delete;
    ~EcdsaContext() { mbedtls_ecdsa_free(this); }
};

/// Drawn when it is first needed, and kept for the life of the device.
View device_secret() {
    // All zeros mean that no secret has been drawn. Once stored it must not change, or keys
    // wrapped earlier no longer unwrap to their contents.
    if(std::ranges::count(secret_file.contents(), 0) == kSecretSize) {
        std::array<uint8_t, kSecretSize> secret;
        fill_random(secret);
        secret_file.write(0, secret);
    }
    return secret_file.contents();
}

mbedtls_md_type_t type_of(Hash hash) {
    constexpr std::array kTypes = {MBEDTLS_MD_SHA1, MBEDTLS_MD_SHA256, MBEDTLS_MD_SHA384,
                                   MBEDTLS_MD_SHA512, MBEDTLS_MD_SHA224};
    return kTypes[static_cast<size_t>(hash)];
}

size_t block_size_of(Hash hash) {
    return hash == Hash::Sha384 || hash == Hash::Sha512 ? 128 : 64;
}

mbedtls_ecp_group_id group_of(Curve curve) {
    return curve == Curve::P224 ? MBEDTLS_ECP_DP_SECP224R1 : MBEDTLS_ECP_DP_SECP256R1;
}

size_t round_up(size_t size, size_t unit) {
    return (size + unit - 1) / unit * unit;
}

int draw_random(void*, uint8_t* bytes, size_t size) {
    fill_random({bytes, size});
    return 0;
}

} // namespace

Bytes digest(Hash hash, View message) {
    const mbedtls_md_info_t* info = mbedtls_md_info_from_type(type_of(hash));
    Bytes result(mbedtls_md_get_size(info));
    mbedtls_md(info, message.data(), message.size(), result.data());
    return result;
}

Bytes hmac(Hash hash, View key, View message) {
    const mbedtls_md_info_t* info = mbedtls_md_info_from_type(type_of(hash));
    Bytes result(mbedtls_md_get_size(info));
    mbedtls_md_hmac(info, key.data(), key.size(), message.data(), message.size(), result.data());
    return result;
}

std::optional<Bytes> aes(AesMode mode, bool encrypt, View key, View iv, View message) {
    if(message.size() % kBlockSize != 0) return std::nullopt;
    if(mode != AesMode::Ecb && iv.size() != kBlockSize) return std::nullopt;

    mbedtls_aes_context context;
    mbedtls_aes_init(&context);
    // CTR encrypts its counter in both directions, so decrypting needs the encryption key schedule
    // too.
    const auto set_key =
        encrypt || mode == AesMode::Ctr ? mbedtls_aes_setkey_enc : mbedtls_aes_setkey_dec;
    if(set_key(&context, key.data(), static_cast<unsigned>(key.size() * 8)) != 0) {
        return std::nullopt;
    }

    const int direction = encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;
    // mbedTLS advances the IV in place, so it gets a copy.
    Bytes chain(iv.begin(), iv.end());
    Bytes result(message.size());
    if(mode == AesMode::Cbc) {
        mbedtls_aes_crypt_cbc(&context, direction, message.size(), chain.data(), message.data(),
                              result.data());
    } else if(mode == AesMode::Ctr) {
        std::array<uint8_t, kBlockSize> stream;
        size_t used = 0;
        mbedtls_aes_crypt_ctr(&context, message.size(), &used, chain.data(), stream.data(),
                              message.data(), result.data());
    } else {
        for(size_t at = 0; at < message.size(); at += kBlockSize) {
            mbedtls_aes_crypt_ecb(&context, direction, &message[at], &result[at]);
        }
    }
    return result;
}

std::optional<Bytes> sign(Curve curve, Hash hash, View private_key, View message) {
    const size_t key_size = curve == Curve::P224 ? 28 : 32;
    const Bytes hashed = digest(hash, message);
    EcdsaContext context;
    Bytes signature(MBEDTLS_ECDSA_MAX_LEN);
    size_t length = 0;
    // The size is checked first, because key_size bytes are read whatever the span holds.
    if(private_key.size() < key_size ||
       mbedtls_ecp_read_key(group_of(curve), &context, private_key.data(), key_size) != 0 ||
       mbedtls_ecdsa_write_signature(&context, type_of(hash), hashed.data(), hashed.size(),
                                     signature.data(), signature.size(), &length, draw_random,
                                     nullptr) != 0) {
        return std::nullopt;
    }
    signature.resize(length);
    return signature;
}

std::optional<bool> verify(Curve curve, Hash hash, View public_key, View message, View signature) {
    EcdsaContext context;
    mbedtls_ecp_group& group = context.MBEDTLS_PRIVATE(grp);
    mbedtls_ecp_point& point = context.MBEDTLS_PRIVATE(Q);
    // A key that is no point on the curve gives nothing, while a signature that does not match
    // gives false.
    if(mbedtls_ecp_group_load(&group, group_of(curve)) != 0 ||
       mbedtls_ecp_point_read_binary(&group, &point, public_key.data(), public_key.size()) != 0 ||
       mbedtls_ecp_check_pubkey(&group, &point) != 0) {
        return std::nullopt;
    }

    // A tag and one byte of length come before the contents.
    if(signature.size() < 2) return false;
    // A length byte of 0x44 gives 2 + 68 = 70, so a 72-byte buffer loses its last two bytes, with
    // which mbedTLS would refuse the signature. The minimum covers a buffer that ends before its
    // stated length.
    const size_t length = std::min<size_t>(signature.size(), 2u + signature[1]);
    const Bytes hashed = digest(hash, message);
    return mbedtls_ecdsa_read_signature(&context, hashed.data(), hashed.size(), signature.data(),
                                        length) == 0;
}

Bytes wrap(View key, Iv iv) {
    Bytes padded(key.begin(), key.end());
    padded.resize(round_up(key.size(), kBlockSize));
    // There is a result to dereference: the message is whole blocks, the IV's size is fixed, and
    // 32 bytes make an AES-256 key.
    return *aes(AesMode::Cbc, true, device_secret(), iv, padded);
}

// The padding stays on: a 20-byte key comes back as 32 bytes, the last 12 of them zeros.
std::optional<Bytes> unwrap(View wrapped, Iv iv) {
    return aes(AesMode::Cbc, false, device_secret(), iv, wrapped);
}

// HMAC pads a short key with zeros itself, so ours do no harm. A long key it hashes, zeros and all:
// that is done here before padding, and the padding past one block is dropped on the way back.
Bytes wrap_hmac_key(Hash hash, View key, Iv iv) {
    if(key.size() <= block_size_of(hash)) return wrap(key, iv);
    Bytes hashed = digest(hash, key);
    // With SHA-256, a 100-byte key becomes a 32-byte digest and 96 zeros, 128 bytes in all.
    hashed.resize(round_up(key.size(), block_size_of(hash)));
    return wrap(hashed, iv);
}

std::optional<Bytes> unwrap_hmac_key(Hash hash, View wrapped, Iv iv) {
    // Of those 128 bytes only the first 64 are decrypted, the digest and 32 zeros. CBC allows
    // this, since a block depends on no later one.
    return unwrap(wrapped.first(std::min(wrapped.size(), block_size_of(hash))), iv);
}

void program_generator_key() {
    generator_has_key = true;
}

// Without a key, the bytes are left as they were.
bool generate(std::span<uint8_t> bytes) {
    if(generator_has_key) fill_random(bytes);
    return generator_has_key;
}

} // namespace sim::radio::crypto
