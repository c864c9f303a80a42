/*
 * Wraps a PSA key and an mbedTLS signing request in C++ objects. A key is imported, given to the
 * request by its id, and then used to sign when the request is written.
 */
#include "platform/mbedtls/owners.h"

#include <utility>

namespace mbed {

psa_status_t PsaKey::import(psa_key_type_t type, size_t bits, psa_key_usage_t usage,
                            std::span<const uint8_t> data, psa_key_location_t location) {
    psa_key_attributes_t attributes = psa_key_attributes_init();
    psa_set_key_type(&attributes, type);
    psa_set_key_bits(&attributes, bits);
    psa_set_key_usage_flags(&attributes, usage);
    psa_set_key_algorithm(&attributes, kEcdsaSha256);
    psa_set_key_lifetime(&attributes, PSA_KEY_LIFETIME_FROM_PERSISTENCE_AND_LOCATION(
                                          PSA_KEY_PERSISTENCE_VOLATILE, location));
    return psa_import_key(&attributes, data.data(), data.size(), &id_);
}

psa_status_t PsaKey::destroy() {
    // The id is cleared even if destroying fails, so a second call passes the null id, which PSA
    // accepts.
    return psa_destroy_key(std::exchange(id_, PSA_KEY_ID_NULL));
}

CsrWriter::CsrWriter() {
    mbedtls_pk_init(&key_);
    mbedtls_x509write_csr_init(&request_);
    mbedtls_x509write_csr_set_md_alg(&request_, MBEDTLS_MD_SHA256);
    // The request keeps a pointer to key_, which set_key() fills in later.
    mbedtls_x509write_csr_set_key(&request_, &key_);
}

CsrWriter::~CsrWriter() {
    mbedtls_x509write_csr_free(&request_);
    mbedtls_pk_free(&key_);
}

int CsrWriter::set_subject(const char* subject) {
    return mbedtls_x509write_csr_set_subject_name(&request_, subject);
}

int CsrWriter::set_key(const PsaKey& key) {
    // Only the id is taken over, so the PsaKey must live until the request is written.
    return mbedtls_pk_setup_opaque(&key_, key.id());
}

int CsrWriter::write_der(std::span<uint8_t> buffer) {
    // DER is written at the end of the buffer: a result of 300 in 512 bytes starts at 212.
    return mbedtls_x509write_csr_der(&request_, buffer.data(), buffer.size(), nullptr, nullptr);
}

int CsrWriter::write_pem(std::span<uint8_t> buffer) {
    return mbedtls_x509write_csr_pem(&request_, buffer.data(), buffer.size(), nullptr, nullptr);
}

} // namespace mbed
