/// The PSA driver for P-256 private keys that the crypto engine has wrapped.
///
/// Such a key is imported with the location below and signs without ever being unwrapped on this
/// processor. The firmware defines the two functions.
#pragma once

#include <psa/crypto.h>

#define PSA_KEY_LOCATION_WRAPPED 1u

#ifdef __cplusplus
extern "C" {
#endif

/// Checks that a wrapped key can have this type and length, and reports its size in bits.
psa_status_t psa_wrapped_key_check(psa_key_type_t type, size_t data_length, size_t* bits);

/// Hashes and signs `message`. The signature is r and s at full width, as everywhere in PSA.
psa_status_t psa_wrapped_key_sign_message(const uint8_t* key, size_t key_size, psa_algorithm_t alg,
                                          const uint8_t* message, size_t message_length,
                                          uint8_t* signature, size_t signature_size,
                                          size_t* signature_length);

#ifdef __cplusplus
}
#endif
