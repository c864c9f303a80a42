/// Owners of the mbedTLS objects behind ECDSA with SHA-256, so that no path can leak one.
///
/// Results are the library's own, where 0 is success.
#pragma once

#include <cstdint>
#include <span>

#include <mbedtls/pk.h>
#include <mbedtls/x509_csr.h>
#include <psa/crypto.h>

namespace mbed {

inline constexpr psa_key_type_t kKeyPair = PSA_KEY_TYPE_ECC_KEY_PAIR(PSA_ECC_FAMILY_SECP_R1);
inline constexpr psa_key_type_t kPublicKey = PSA_KEY_TYPE_ECC_PUBLIC_KEY(PSA_ECC_FAMILY_SECP_R1);
inline constexpr psa_algorithm_t kEcdsaSha256 = PSA_ALG_ECDSA(PSA_ALG_SHA_256);

inline constexpr psa_key_usage_t kUseOnMessages =
    PSA_KEY_USAGE_SIGN_MESSAGE | PSA_KEY_USAGE_VERIFY_MESSAGE;
inline constexpr psa_key_usage_t kUseOnHashes = PSA_KEY_USAGE_SIGN_HASH | PSA_KEY_USAGE_VERIFY_HASH;

/// A volatile PSA key, or none.
class PsaKey {
public:
    PsaKey() = default;
    PsaKey(const PsaKey&) = delete;
    ~PsaKey() { destroy(); }

    /// There must be no key yet.
    psa_status_t import(psa_key_type_t type, size_t bits, psa_key_usage_t usage,
                        std::span<const uint8_t> data,
                        psa_key_location_t location = PSA_KEY_LOCATION_LOCAL_STORAGE);

    psa_status_t destroy();

    psa_key_id_t id() const { return id_; }

private:
    psa_key_id_t id_ = PSA_KEY_ID_NULL;
};

/// Writes a certificate signing request.
class CsrWriter {
public:
    CsrWriter();
    CsrWriter(const CsrWriter&) = delete;
    ~CsrWriter();

    int set_subject(const char* subject);

    /// The key must be usable on hashes, and outlive the writer.
    int set_key(const PsaKey& key);

    /// Writes at the end of `buffer`, and returns the length or a negative error.
    int write_der(std::span<uint8_t> buffer);

    /// Writes a NUL-terminated text.
    int write_pem(std::span<uint8_t> buffer);

private:
    mbedtls_x509write_csr request_;
    mbedtls_pk_context key_;
};

} // namespace mbed
