/*
 * Hashes one fixed message with five SHA variants on the crypto engine and compares each digest
 * with the known one. The cases are independent of each other, so a wrong digest gets its own
 * verdict and the loop carries on.
 */
#include <cstdio>

#include "applications/system/crypto_test/crypto_common.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"

namespace {

/// The terminator is shown, but not hashed.
constexpr uint8_t kMessage[] = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
                               "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

constexpr auto kSha1 = from_hex("a49b2446a02c645bf419f995b67091253a04a259");
constexpr auto kSha256 =
    from_hex("cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
constexpr auto kSha384 = from_hex("09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712"
                                  "fcc7c71a557e2db966c3e9fa91746039");
constexpr auto kSha512 =
    from_hex("8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
             "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
constexpr auto kSha224 = from_hex("c97ca9a559850ce97a04a96def6d99a9e0e0e2ab14e6b8df265fc0b3");

// The length of `expected` doubles as the digest size requested from the engine, so a digest of
// the wrong length here would also change the call.
struct Case {
    KovaHalCryptoShaMode mode;
    const char* tag;
    ByteView expected;
};

constexpr Case kCases[] = {
    {KovaHalCryptoShaModeSha1, "SHA1", kSha1},
    {KovaHalCryptoShaModeSha256, "SHA256", kSha256},
    {KovaHalCryptoShaModeSha384, "SHA384", kSha384},
    {KovaHalCryptoShaModeSha512, "SHA512", kSha512},
    {KovaHalCryptoShaModeSha244, "SHA224", kSha224},
};

} // namespace

void crypto_sha_test() {
    for(const Case& test : kCases) {
        // Large enough for the longest digest, 64 bytes; SHA-224, for example, uses only the first
        // 28 through the span below. Zeroing it in each turn keeps one case's digest from showing
        // up in the next.
        std::array<uint8_t, kSha512.size()> buffer{};
        const std::span digest(buffer.data(), test.expected.size());
        // A failure leaves the digest wrong, which the verdict below reports.
        (void)kova_hal_crypto_sha(test.mode, kMessage, sizeof(kMessage) - 1, digest.data(),
                                  digest.size());

        crypto_common_print_buffer_hex("Message =\t\t", kMessage);
        crypto_common_print_buffer_hex("Digest =\t\t", digest);
        crypto_common_print_buffer_hex("Expected =\t", test.expected);
        crypto_common_print_verdict(test.tag, digest, test.expected);
    }
    puts("Crypto SHA done\r");
}
