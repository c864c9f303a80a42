/*
 * Checks the crypto engine's HMAC against known digests for four SHA variants and prints a verdict
 * for each. The table of cases is gone through twice, first with the plain key and then with a key
 * wrapped for the case at hand. Wrapping changes only how the key is handed over, so both passes
 * expect the same digests from the same message.
 */
#include <cstdio>

#include "applications/system/crypto_test/crypto_common.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"

namespace {

constexpr auto kKey = from_hex("5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c"
                               "5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c");
constexpr auto kMessage = from_text("Test Using Larger Than Block-Size Key - Hash Key First");

constexpr auto kSha1 = from_hex("d87cdb592cf622ed394e2ebe366d300f84e7f39f");
constexpr auto kSha256 =
    from_hex("687d66cae89f7922e2697ab36a110a5eb3ace539ccd2d7d503161285871643ad");
constexpr auto kSha384 = from_hex("aeaa8fa2d0a33e5dcecd17a0543da39f15a6101f08476072503a2f45ad06e6c4"
                                  "36daa620749184984faf460a7a346f5a");
constexpr auto kSha512 =
    from_hex("c0f5dfe02763b8394b321f8af005f634548bfd10caf4039cfea20d3e6542d13d"
             "4dffac662933213c4c5219d1347514a6f8260dab99a086d9b854ea65678408cc");

// Room for a wrapped HMAC key, whose size is reported by the wrapping call and need not equal that
// of the plain key.
constexpr size_t kWrappedCapacity = 256;

// `expected` is a view, so the digest behind it must outlive the table; its length also decides
// how many bytes are asked of the engine.
struct Case {
    KovaHalCryptoHmacShaMode mode;
    const char* tag;
    ByteView expected;
};

constexpr Case kCases[] = {
    {KovaHalCryptoHmacShaModeSha1, "HMAC_SHA1", kSha1},
    {KovaHalCryptoHmacShaModeSha256, "HMAC_SHA256", kSha256},
    {KovaHalCryptoHmacShaModeSha384, "HMAC_SHA384", kSha384},
    {KovaHalCryptoHmacShaModeSha512, "HMAC_SHA512", kSha512},
};

void crypto_hmac_check(const Case& test, ByteView key, KovaHalCryptoWrappingMode wrapping) {
    const kova::Owned<KovaHalCryptoHmac> handle(
        kova_hal_crypto_hmac_init(test.mode, key.data(), key.size(), wrapping));
    // Sized for the longest digest, 64 bytes. The span below narrows it to the case, for instance
    // to 20 bytes for SHA-1, so the unused tail is neither printed nor compared.
    std::array<uint8_t, kSha512.size()> buffer{};
    const std::span digest(buffer.data(), test.expected.size());
    // A failure leaves the digest wrong, which the verdict below reports.
    (void)kova_hal_crypto_hmac_digest(handle.get(), kMessage.data(), kMessage.size(), digest.data(),
                                      digest.size());

    crypto_common_print_buffer_hex("Message =\t", kMessage);
    crypto_common_print_buffer_hex("Digest =\t", digest);
    crypto_common_print_buffer_hex("Expected =\t", test.expected);
    crypto_common_print_verdict(test.tag, digest, test.expected);
}

} // namespace

void crypto_hmac_test() {
    puts("\033[33mHMAC key wrap off test\033[0m\r");
    for(const Case& test : kCases) {
        crypto_hmac_check(test, kKey, KovaHalCryptoWrappingModeOff);
    }

    puts("\033[33mHMAC key wrap on test\033[0m\r");
    for(const Case& test : kCases) {
        std::array<uint8_t, kWrappedCapacity> buffer{};
        // Holds the capacity, 256, before the call and the wrapped size after it. It is declared
        // inside the loop so that one case's result cannot become the next one's capacity.
        size_t size = buffer.size();
        // The mode takes part in the wrapping, so the key is wrapped anew for each case instead of
        // once before the loop.
        kova_hal_crypto_hmac_wrap_key(kKey.size(), kKey.data(), test.mode, buffer.data(), &size);
        const ByteView wrapped(buffer.data(), size);
        crypto_common_print_buffer_hex("Key =\t\t", kKey);
        printf("Wrapped key size = %d\r\n", static_cast<int>(size));
        crypto_common_print_buffer_hex("Wrapped key =\t", wrapped);
        crypto_hmac_check(test, wrapped, KovaHalCryptoWrappingModeOn);
    }
    puts("Crypto HMAC done\r");
}
