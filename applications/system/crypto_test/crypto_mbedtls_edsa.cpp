/*
 * Takes one 256-bit key pair through PSA Crypto: it derives the public key from the plain private
 * key, signs with the same private key in wrapped form, and verifies the signature with the
 * derived public key. A good result at the end therefore shows that the wrapped and the plain key
 * agree. PSA has to be started before the first import. Each step prints its own status and the
 * run goes on after a failure, so one early error can bring further ones after it.
 */
#include <cstdio>

#include "applications/system/crypto_test/crypto_common.h"
#include "platform/mbedtls/driver/psa_wrapped_key.h"
#include "platform/mbedtls/owners.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"

namespace {

constexpr size_t kKeyBits = 256;
constexpr auto kPublicKeyB =
    from_hex("0406d72c7f0fe4dbdd5a1bfa2b5d7723bee6f0198480f5a411548d0f3620ce78"
             "f3dc9ef81327d500057b4edc89b6ae3680900d4131b14d6ae8cd1cc4ade9c0b4"
             "fd");

using PublicKey = std::array<uint8_t, kCryptoP256PublicKeySize>;

void print_spaced(const char* tag, ByteView bytes) {
    printf("%s", tag);
    for(const uint8_t byte : bytes) {
        printf("%02X ", byte);
    }
    printf("\r\n");
}

// Destroys the key explicitly so that the status can be shown to the operator.
void destroy(mbed::PsaKey& key) {
    crypto_common_print_psa(key.destroy(), "Destroy Key Success",
                            "Destroy Key failed with error :");
}

// The result is returned even if the export failed or the comparison did not match; it is then
// zeros or the unexpected key, and the later verification shows the consequence.
PublicKey derive_public_key() {
    mbed::PsaKey key;
    crypto_common_print_import(
        key.import(mbed::kKeyPair, kKeyBits, mbed::kUseOnMessages, kPrivateKeyB));
    PublicKey public_key{};
    // Starts at 0 so that an export that fails without setting it prints no bytes.
    size_t length = 0;
    // PSA lets the public half be exported whatever the usage flags of the key pair say.
    crypto_common_print_psa(
        psa_export_public_key(key.id(), public_key.data(), public_key.size(), &length),
        "Export Public Key from Private Key Success",
        "Exporting a Public Key from Private key Failed with error:");
    destroy(key);

    print_spaced("Public Key: ", {public_key.data(), length});
    printf(public_key == kPublicKeyB
               ? "\033[32mPublic Key generated and Public Key Check match\r\n\033[0m"
               : "\033[31mPublic Key and Public Key Check do not match\r\n\033[0m");
    return public_key;
}

/// Returns the part of `buffer` that holds the signature.
ByteView sign_with_wrapped_key(std::span<uint8_t> buffer) {
    std::array<uint8_t, kPrivateKeyB.size()> wrapped{};
    // The plain key is wrapped into a buffer of the same size, and only this wrapped copy is
    // imported for signing.
    kova_hal_crypto_wrap_key(kPrivateKeyB.size(), kPrivateKeyB.data(), wrapped.data());
    print_spaced("Wrapped Key: ", wrapped);

    mbed::PsaKey key;
    // The location tells PSA that these bytes are a wrapped key; without it they would be imported
    // as an ordinary private key.
    crypto_common_print_import(key.import(mbed::kKeyPair, kKeyBits, mbed::kUseOnMessages, wrapped,
                                          PSA_KEY_LOCATION_WRAPPED));
    size_t length = 0;
    crypto_common_print_psa(
        psa_sign_message(key.id(), mbed::kEcdsaSha256, kEcdsaMessage.data(), kEcdsaMessage.size(),
                         buffer.data(), buffer.size(), &length),
        "Sign Message with Private Key Success",
        "Sign Message with Private key Failed with error:");
    destroy(key);
    // The view points into the caller's buffer, which must outlive it. If signing failed and left
    // the length at 0, the view is empty and verification is still tried with it.
    return buffer.first(length);
}

void verify(const PublicKey& public_key, ByteView signature) {
    mbed::PsaKey key;
    crypto_common_print_psa(
        key.import(mbed::kPublicKey, kKeyBits, PSA_KEY_USAGE_VERIFY_MESSAGE, public_key),
        "Import Public Key Success", "Import Public Key failed with error :");
    // PSA hashes the message itself here, so the whole message is passed, just as it was for
    // signing.
    crypto_common_print_psa(
        psa_verify_message(key.id(), mbed::kEcdsaSha256, kEcdsaMessage.data(), kEcdsaMessage.size(),
                           signature.data(), signature.size()),
        "Signature Verification with Public Key Success",
        "Signature Verification with Public Key failed with error:");
    destroy(key);
}

} // namespace

void crypto_mbedtls_edsa_test() {
    crypto_common_start_psa();
    const PublicKey public_key = derive_public_key();
    std::array<uint8_t, kCryptoMaxSignatureSize> buffer{};
    verify(public_key, sign_with_wrapped_key(buffer));
    puts("Crypto MbedTLS ECDSA done\r");
}
