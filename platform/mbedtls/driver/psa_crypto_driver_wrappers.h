/// Adds the wrapped-key driver to the dispatch layer of the PSA core.
///
/// The core includes this file in place of the library's own of the same name. Three of the
/// library's entry points are set aside, and replaced by ones that look at the key's location
/// first.
#pragma once

// While these macros stand, the library's header defines its three functions under the plain
// names. They must be undefined again before the functions below, or those would be renamed too
// and clash with the library's.
#define psa_driver_wrapper_get_key_buffer_size_from_key_data plain_key_buffer_size
#define psa_driver_wrapper_import_key plain_key_import
#define psa_driver_wrapper_sign_message plain_key_sign_message
#include_next "psa_crypto_driver_wrappers.h"
#undef psa_driver_wrapper_get_key_buffer_size_from_key_data
#undef psa_driver_wrapper_import_key
#undef psa_driver_wrapper_sign_message

#include <string.h>

#include "psa_wrapped_key.h"

// The location is part of the key's lifetime, so it has to be set in the attributes before the
// import.
static inline int is_wrapped_key(const psa_key_attributes_t* attributes) {
    return PSA_KEY_LIFETIME_GET_LOCATION(psa_get_key_lifetime(attributes)) ==
           PSA_KEY_LOCATION_WRAPPED;
}

// A wrapped key is stored just as it comes, so its buffer is as long as the data, whatever size in
// bits the attributes give. Data of 48 bytes asks for 48.
static inline psa_status_t psa_driver_wrapper_get_key_buffer_size_from_key_data(
    const psa_key_attributes_t* attributes, const uint8_t* data, size_t data_length,
    size_t* key_buffer_size) {
    if(!is_wrapped_key(attributes)) {
        return plain_key_buffer_size(attributes, data, data_length, key_buffer_size);
    }
    *key_buffer_size = data_length;
    return PSA_SUCCESS;
}

static inline psa_status_t psa_driver_wrapper_import_key(const psa_key_attributes_t* attributes,
                                                         const uint8_t* data, size_t data_length,
                                                         uint8_t* key, size_t key_size,
                                                         size_t* key_length, size_t* bits) {
    if(!is_wrapped_key(attributes)) {
        return plain_key_import(attributes, data, data_length, key, key_size, key_length, bits);
    }
    // The copy is bounded by the buffer that the core has allocated, not by the data.
    if(data_length > key_size) return PSA_ERROR_BUFFER_TOO_SMALL;
    memcpy(key, data, data_length);
    *key_length = data_length;
    // The check decides whether the import succeeds, and fills in the size in bits, which cannot
    // be told from the wrapped bytes here.
    return psa_wrapped_key_check(psa_get_key_type(attributes), data_length, bits);
}

static inline psa_status_t psa_driver_wrapper_sign_message(
    const psa_key_attributes_t* attributes, const uint8_t* key, size_t key_size,
    psa_algorithm_t alg, const uint8_t* message, size_t message_length, uint8_t* signature,
    size_t signature_size, size_t* signature_length) {
    if(!is_wrapped_key(attributes)) {
        return plain_key_sign_message(attributes, key, key_size, alg, message, message_length,
                                      signature, signature_size, signature_length);
    }
    // The key is handed over still wrapped, and the attributes are left out: they have served to
    // choose the path.
    return psa_wrapped_key_sign_message(key, key_size, alg, message, message_length, signature,
                                        signature_size, signature_length);
}
