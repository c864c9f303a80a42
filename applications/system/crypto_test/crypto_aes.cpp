#include <algorithm>
#include <cstdio>

#include "applications/system/crypto_test/crypto_common.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"

namespace {

constexpr auto kKey = from_text("Tq4Vb8Nx2Kp6Rz0Wm3Jc7Ls5Df9Gh1Ya");
constexpr auto kMessage = from_text("Two blocks of text, to and fro. ");
static_assert(kMessage.size() == 2 * kCryptoAesBlockSize);

/// Twice the message, to show that the engine writes nothing past its end.
using Buffer = std::array<uint8_t, 2 * kMessage.size()>;

struct Case {
    KovaHalCryptoAesMode mode;
    const char* plain_tag;
    const char* wrapped_tag;
};

constexpr Case kCases[] = {
    {KovaHalCryptoAesModeECB, "KovaHalCryptoAesModeECB", "KovaHalCryptoAesModeECB, Wrap key"},
    {KovaHalCryptoAesModeCTR, "KovaHalCryptoAesModeCTR", "KovaHalCryptoAesModeCTR, Wrap key"},
    {KovaHalCryptoAesModeCBC, "KovaHalCryptoAesModeCBC", "KovaHalCryptoAesModeCBC, Wrap key"},
};

void crypto_aes_check(const char* tag, const Buffer& encrypted, const Buffer& decrypted) {
    crypto_common_print_buffer_char("msg =\t\t", kMessage);
    crypto_common_print_buffer_hex("msg =\t\t", kMessage);
    crypto_common_print_buffer_hex("msg ecrypt =\t", encrypted);
    crypto_common_print_buffer_hex("msg decrypt= \t", decrypted);
    if(std::equal(kMessage.begin(), kMessage.end(), decrypted.begin())) {
        crypto_common_print_buffer_char("msg decrypt= \t", decrypted);
        printf("\033[32m%s mode success\r\n\033[0m", tag);
    } else {
        printf("\033[31m%s mode failed\r\n\033[0m", tag);
    }
}

/// In each mode, encrypts with the plain key and decrypts with the given form of it.
void run_cases(size_t key_size, const uint8_t* decryption_key, KovaHalCryptoWrappingMode wrapping) {
    for(const Case& test : kCases) {
        const char* tag =
            wrapping == KovaHalCryptoWrappingModeOn ? test.wrapped_tag : test.plain_tag;
        printf("Crypto AES %s\r\n", tag);

        const kova::Owned<KovaHalCryptoAes> encrypter(kova_hal_crypto_aes_init(
            test.mode, kKey.data(), key_size, KovaHalCryptoWrappingModeOff));
        const kova::Owned<KovaHalCryptoAes> decrypter(
            kova_hal_crypto_aes_init(test.mode, decryption_key, key_size, wrapping));
        const uint8_t* iv = test.mode == KovaHalCryptoAesModeECB ? nullptr : wrap_iv.data();
        Buffer encrypted{};
        Buffer decrypted{};
        // A failure leaves a buffer wrong, which the check below reports.
        (void)kova_hal_crypto_aes_encrypt(encrypter.get(), iv, kMessage.data(), kMessage.size(),
                                          encrypted.data());
        (void)kova_hal_crypto_aes_decrypt(decrypter.get(), iv, encrypted.data(), kMessage.size(),
                                          decrypted.data());
        crypto_aes_check(tag, encrypted, decrypted);
    }
}

} // namespace

void crypto_aes_test() {
    for(const uint8_t key_size : std::array<uint8_t, 3>{16, 24, 32}) {
        printf("\r\n\r\nCrypto AES %d bit key\r\n", key_size * 8);
        run_cases(key_size, kKey.data(), KovaHalCryptoWrappingModeOff);

        puts("Crypto AES Wrap key\r");
        std::array<uint8_t, kKey.size()> wrapped{};
        kova_hal_crypto_wrap_key(key_size, kKey.data(), wrapped.data());
        crypto_common_print_buffer_hex("Key =\t\t", {kKey.data(), key_size});
        crypto_common_print_buffer_hex("Wrapped key =\t", {wrapped.data(), key_size});
        run_cases(key_size, wrapped.data(), KovaHalCryptoWrappingModeOn);
    }
    puts("Crypto AES Encryption done\r");
}
