/// The self-tests, and what they share.
///
/// Every expected value in them was computed with OpenSSL, never with the engine under test. Each
/// case starts from zeroed buffers, so that it cannot pass on what an earlier one left behind.
#pragma once

#include <array>
#include <cstdint>
#include <span>

void crypto_aes_test();
void crypto_ecdsa_test();
void crypto_hmac_test();
void crypto_sha_test();
void crypto_mbedtls_edsa_test();
void crypto_csr_test();

using ByteView = std::span<const uint8_t>;

/// The characters of a text, without its terminator.
template <size_t size>
consteval std::array<uint8_t, size - 1> from_text(const char (&text)[size]) {
    std::array<uint8_t, size - 1> bytes{};
    for(size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] = static_cast<uint8_t>(text[index]);
    }
    return bytes;
}

/// The digits are in lower case.
template <size_t size>
consteval std::array<uint8_t, size / 2> from_hex(const char (&digits)[size]) {
    const auto value = [](char digit) { return digit <= '9' ? digit - '0' : digit - 'a' + 10; };
    std::array<uint8_t, size / 2> bytes{};
    for(size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] =
            static_cast<uint8_t>(value(digits[2 * index]) * 16 + value(digits[2 * index + 1]));
    }
    return bytes;
}

/// The SHA-256 digest of the two-block example of FIPS 180.
inline constexpr auto kEcdsaMessage =
    from_hex("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

/// The P-256 key of the two PSA tests.
inline constexpr auto kPrivateKeyB =
    from_hex("7c1e93d04a28f6b5e1d0c3a97f4b28e6d5a09c1f3e7b2d486a0f95c3e1b7d240");

void crypto_common_print_buffer_hex(const char* tag, ByteView bytes);

/// Shows a zero byte as "[00]".
void crypto_common_print_buffer_char(const char* tag, ByteView bytes);

/// Prints whether a digest is the expected one.
void crypto_common_print_verdict(const char* name, ByteView digest, ByteView expected);

/// Prints how a PSA call ended: `success`, or `failure` followed by the status.
void crypto_common_print_psa(int32_t status, const char* success, const char* failure);

void crypto_common_start_psa();
void crypto_common_print_import(int32_t status);
