/*
 * Exercises ECDSA on the crypto engine and prints coloured verdicts for a person to read; nothing
 * is returned to the caller. It first verifies a stored signature, then makes and verifies new
 * ones with a 256-bit and a 224-bit key, each given first in plain and then in wrapped form. Both
 * forms run through the same loop, which signs the shared message under three hashes and checks
 * each signature with the matching public key. Strings meant for puts end in \r because puts adds
 * the \n.
 */
#include <cstdio>

#include "applications/system/crypto_test/crypto_common.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"

namespace {

constexpr auto kPrivateKeyA =
    from_hex("5d82b0f7c3e1946a2b7d0e5c8f13a6d94e0b7c25f1a83d6e9c407b2f5e18a3c6");
constexpr auto kPublicKeyA =
    from_hex("04c5ef6dd92e42ab6cffc3fea623064fc4182840a160da7e8430dfd6cfd9fa4c"
             "cb3ac6e47d85967eb39b5003df239dd8d4644380c02077c0c970f9028fbb1336"
             "13");

/// The signature of the message by key A. Its last two bytes are only padding.
constexpr auto kStoredSignature =
    from_hex("304402204aacf90dbb6416d667221dcfe45b69800fe5f36c35af64304e60e17f"
             "8c8430cd022001297343d8efaa5d8f9003e05170efe9544a327a56683e7c725e"
             "14301732b8ac0000");

constexpr auto kPrivateKey224 =
    from_hex("e4a17c3095fb2d68c10e7a94d35b6f21a8c07e9d4f3b615c2a09e8d7");
constexpr auto kPublicKey224 =
    from_hex("041500d1259d5e27c680c00d548375e8adf0a8a9eb9ba3edd3b32645a806bfcc"
             "9aab75ca13966291930ab8b0440ec2895f1b431b8b3560af77");

constexpr char kSuccess[] = "\033[32m ECDSA mode success\033[0m\r\n";
constexpr char kFirstSuccess[] = "\033[32mECDSA mode success\r\n\033[0m";

struct Hash {
    KovaHalCryptoEcdsaMode mode;
    const char* title;
};

constexpr Hash kHashes[] = {
    {KovaHalCryptoEcdsaModeSha256, "ECDSA SHA256 mode\r"},
    {KovaHalCryptoEcdsaModeSha384, "ECDSA SHA384 mode\r"},
    {KovaHalCryptoEcdsaModeSha512, "ECDSA SHA512 mode\r"},
};

// No curve is passed, so the key bytes and their length are all that tells the engine whether this
// is the 256-bit or the 224-bit key. The context is made for this one call and released on return.
bool verify(KovaHalCryptoEcdsaMode mode, ByteView public_key, ByteView signature) {
    const kova::Owned<KovaHalCryptoEcdsa> verifier(kova_hal_crypto_ecdsa_verify_init(
        mode, public_key.data(), static_cast<uint32_t>(public_key.size())));
    // The length goes over as 16 bits, so a signature must stay below 65536 bytes or its size
    // would be cut silently.
    return kova_hal_crypto_ecdsa_verify(verifier.get(), kEcdsaMessage.data(), kEcdsaMessage.size(),
                                        signature.data(), static_cast<uint16_t>(signature.size()));
}

// `wrapping` has to describe the bytes in `private_key`, while `public_key` belongs to the plain
// key in either case. That is why the wrapped runs can reuse the same public key.
void sign_and_verify(ByteView private_key, KovaHalCryptoWrappingMode wrapping, ByteView public_key,
                     const char* success) {
    for(const Hash& hash : kHashes) {
        puts(hash.title);
        const kova::Owned<KovaHalCryptoEcdsa> signer(kova_hal_crypto_ecdsa_sign_init(
            hash.mode, private_key.data(), static_cast<uint32_t>(private_key.size()), wrapping));
        std::array<uint8_t, kCryptoMaxSignatureSize> buffer{};
        // Goes in as the capacity of the buffer and is used afterwards as the length of the
        // signature, so it must be set again for each hash.
        size_t length = buffer.size();
        // A failure leaves no valid signature, which the verdict below reports.
        (void)kova_hal_crypto_ecdsa_sign(signer.get(), kEcdsaMessage.data(), kEcdsaMessage.size(),
                                         buffer.data(), &length);

        const ByteView signature(buffer.data(), length);
        crypto_common_print_buffer_hex("Signature =\t", signature);
        const bool valid = verify(hash.mode, public_key, signature);
        printf("%s", valid ? success : "\033[31m ECDSA mode failed\033[0m\r\n");
    }
}

// The key may be no longer than kCryptoP256PrivateKeySize, the size of the buffer that takes its
// wrapped form.
void test_wrapped(ByteView private_key, ByteView public_key) {
    std::array<uint8_t, kCryptoP256PrivateKeySize> buffer{};
    kova_hal_crypto_wrap_key(static_cast<uint32_t>(private_key.size()), private_key.data(),
                             buffer.data());
    // The wrapped key is taken to be as long as the plain one: the 28 bytes of the 224-bit key
    // give a 28-byte view, and the rest of the buffer is left out.
    const ByteView wrapped(buffer.data(), private_key.size());
    crypto_common_print_buffer_hex("Key =\t\t", private_key);
    crypto_common_print_buffer_hex("Wrapped key =\t", wrapped);
    sign_and_verify(wrapped, KovaHalCryptoWrappingModeOn, public_key, kSuccess);
}

} // namespace

void crypto_ecdsa_test() {
    crypto_common_print_buffer_hex("message =\t\t", kEcdsaMessage);
    puts(verify(KovaHalCryptoEcdsaModeSha256, kPublicKeyA, kStoredSignature)
             ? "\033[32m ECDSA signature_test success\033[0m\r"
             : "\033[31m ECDSA signature_test failed\033[0m\r");

    puts("\033[33mECDSA SECP256R1 key wrap off test\033[0m\r");
    sign_and_verify(kPrivateKeyA, KovaHalCryptoWrappingModeOff, kPublicKeyA, kFirstSuccess);
    puts("\033[33mECDSA SECP256R1 key wrap on test\033[0m\r");
    test_wrapped(kPrivateKeyA, kPublicKeyA);

    puts("\033[33mECDSA SECP224R1 key wrap off test\033[0m\r");
    sign_and_verify(kPrivateKey224, KovaHalCryptoWrappingModeOff, kPublicKey224, kSuccess);
    puts("\033[33mECDSA SECP224R1 key wrap on test\033[0m\r");
    test_wrapped(kPrivateKey224, kPublicKey224);

    puts("Crypto ECDSA done\r");
}
