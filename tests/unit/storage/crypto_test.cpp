// What the shell's commands cannot reach of the crypto engine and the key store.

#include <array>
#include <numeric>
#include <vector>

#include <gmock/gmock.h>

#include "platform/radio/sl_wifi_event.h"
#include "targets/k71/config/wifi_config.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"
#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"
#include "tests/unit/harness/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing::HasSubstr;

// Each test calls this first. The ASSERT leaves only this helper, so a failed start is recorded
// but the calling test goes on.
void boot_radio() {
    ASSERT_EQ(sl_wifi_init(&wifi_config_client, nullptr, sl_wifi_default_event_handler),
              kSlStatusOk);
}

// Gives the bytes 1, 2, 3 and so on. They wrap after 255, so the 256th byte is 0.
Bytes counting(size_t size) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), 1);
    return bytes;
}

Bytes hmac(KovaHalCryptoHmacShaMode mode, const Bytes& key, KovaHalCryptoWrappingMode wrapping) {
    const kova::Owned<KovaHalCryptoHmac> handle(
        kova_hal_crypto_hmac_init(mode, key.data(), key.size(), wrapping));
    const Bytes message = counting(10);
    // The mode serves as an index, so its values have to be 0 to 3 in the order SHA-1, SHA-256,
    // SHA-384, SHA-512 for the digest to get the right size.
    Bytes digest(std::array<size_t, 4>{20, 32, 48, 64}[mode]);
    EXPECT_TRUE(kova_hal_crypto_hmac_digest(handle.get(), message.data(), 10, digest.data(),
                                            digest.size()));
    return digest;
}

TEST(CryptoEngine, AWrappedHmacKeyOfAnyLengthGivesThePlainKeysDigest) {
    boot_radio();
    // A key no longer than the hash's block, 64 bytes for SHA-1 and SHA-256 and 128 for the other
    // two, is padded to a multiple of 16: 20 becomes 32, and 70 under SHA-384 becomes 80. A longer
    // key is padded to a multiple of the block: 70 under SHA-1 becomes 128, and 1400 under SHA-512
    // becomes 11 * 128 = 1408.
    const struct {
        KovaHalCryptoHmacShaMode mode;
        size_t size;
        size_t wrapped_size;
    } cases[] = {
        {KovaHalCryptoHmacShaModeSha1, 20, 32},     {KovaHalCryptoHmacShaModeSha1, 70, 128},
        {KovaHalCryptoHmacShaModeSha256, 64, 64},   {KovaHalCryptoHmacShaModeSha256, 65, 128},
        {KovaHalCryptoHmacShaModeSha384, 70, 80},   {KovaHalCryptoHmacShaModeSha512, 128, 128},
        {KovaHalCryptoHmacShaModeSha512, 129, 256}, {KovaHalCryptoHmacShaModeSha512, 1400, 1408},
    };
    for(const auto& [mode, size, wrapped_size] : cases) {
        SCOPED_TRACE(size);
        const Bytes key = counting(size);
        Bytes wrapped(kova_hal_crypto_hmac_wrapped_size(size, mode));
        size_t reported = 0;
        kova_hal_crypto_hmac_wrap_key(size, key.data(), mode, wrapped.data(), &reported);
        EXPECT_EQ(wrapped.size(), wrapped_size);
        EXPECT_EQ(reported, wrapped_size);
        EXPECT_EQ(hmac(mode, wrapped, KovaHalCryptoWrappingModeOn),
                  hmac(mode, key, KovaHalCryptoWrappingModeOff));
    }
}

TEST(CryptoEngine, VerifiesNothingThatWasTamperedWith) {
    boot_radio();
    const kova::CryptoKey key = kova::make_crypto_key(KovaHalCryptoPartitionMain);
    key->header.type = KovaHalCryptoKeyTypeEcdsaPriv256;
    key->header.size = 32;
    ASSERT_EQ(kova_hal_crypto_storage_gen_random_buf(key->data, 32), KovaHalCryptoStatusOk);
    ASSERT_EQ(kova_hal_crypto_storage_gen_asymmetric_pub_key(key.get()), KovaHalCryptoStatusOk);
    const kova::CryptoKey public_key = kova::make_crypto_key(KovaHalCryptoPartitionMain);
    ASSERT_EQ(kova_hal_crypto_storage_get_next_key(public_key.get()), KovaHalCryptoStatusOk);

    const kova::Owned<KovaHalCryptoEcdsa> signer(kova_hal_crypto_ecdsa_sign_init(
        KovaHalCryptoEcdsaModeSha384, key->data, 32, KovaHalCryptoWrappingModeOff));
    const kova::Owned<KovaHalCryptoEcdsa> verifier(
        kova_hal_crypto_ecdsa_verify_init(KovaHalCryptoEcdsaModeSha384, public_key->data, 65));
    const Bytes message = counting(100);
    Bytes signature(kCryptoMaxSignatureSize);
    // Goes in as the room in the buffer and comes back as the signature's true length, which the
    // checks below rely on.
    size_t length = signature.size();
    ASSERT_TRUE(
        kova_hal_crypto_ecdsa_sign(signer.get(), message.data(), 100, signature.data(), &length));
    const auto verifies = [&](uint16_t message_length, size_t signature_length) {
        return kova_hal_crypto_ecdsa_verify(verifier.get(), message.data(), message_length,
                                            signature.data(), signature_length);
    };

    EXPECT_TRUE(verifies(100, length));
    EXPECT_FALSE(verifies(99, length));
    EXPECT_FALSE(verifies(100, length - 1));
    EXPECT_FALSE(verifies(100, 0));
    // The lambda holds the signature by reference, so it sees this flipped bit. Message and length
    // are the right ones again, which leaves the signature's content as the only reason to refuse.
    signature[length - 1] ^= 1;
    EXPECT_FALSE(verifies(100, length));
}

TEST(CryptoEngine, StopsOnBrokenContractsAndOnAFailedWrap) {
    boot_radio();
    Bytes data(1408);
    uint8_t* const any = data.data();
    const kova::Owned<KovaHalCryptoAes> cbc(
        kova_hal_crypto_aes_init(KovaHalCryptoAesModeCBC, any, 16, KovaHalCryptoWrappingModeOff));
    EXPECT_TRUE(kova_hal_crypto_aes_encrypt(cbc.get(), any, any, 1392, any));
    // The buffer has 1408 bytes, so it is the engine's own limit that stops this call: 1392 bytes,
    // or 87 blocks of 16, pass, and 88 blocks do not.
    EXPECT_CRASH((void)kova_hal_crypto_aes_encrypt(cbc.get(), any, any, 1408, any),
                 "kova_check failed");
    EXPECT_CRASH((void)kova_hal_crypto_aes_encrypt(cbc.get(), nullptr, any, 16, any),
                 "kova_check failed");
    // The test above verifies with a public key of 65 bytes, so 64 is one short.
    EXPECT_CRASH(kova_hal_crypto_ecdsa_verify_init(KovaHalCryptoEcdsaModeSha256, any, 64),
                 "Invalid key size");
    EXPECT_CRASH((void)kova_hal_crypto_sha(KovaHalCryptoShaModeSha1, any, 1, any, 32),
                 "kova_check failed");

    harness::command("fail sl_si91x_wrap 1");
    EXPECT_CRASH(kova_hal_crypto_wrap_key(16, any, any), "Failed to wrap key");
}

TEST(KeyStore, AsksTheGeneratorTenTimesAtMost) {
    boot_radio();
    Bytes random(1024);
    // Nine failures leave the tenth attempt to succeed, while the ten set up further down use up
    // all attempts. The buffer starts as zeros, so a difference shows that the successful attempt
    // filled it.
    harness::command("fail sl_si91x_trng_get_random_num 0xB62 9");
    EXPECT_EQ(kova_hal_crypto_storage_gen_random_buf(random.data(), 1024), KovaHalCryptoStatusOk);
    EXPECT_NE(random, Bytes(1024));

    harness::command("fail sl_si91x_trng_get_random_num 0xB62 10");
    EXPECT_EQ(kova_hal_crypto_storage_gen_random_buf(random.data(), 16), KovaHalCryptoStatusFail);
    EXPECT_THAT(harness::take_log(), HasSubstr("Failed to get random numbers: 0x00000b62"));
}

} // namespace
