// PSA's wrapped keys sign on the radio processor's crypto engine.

#include "platform/mbedtls/driver/psa_wrapped_key.h"

#include <array>
#include <limits>

// This one header of the library does not declare its own linkage.
extern "C" {
#include <mbedtls/psa_util.h>
}

#include "targets/k71/kova_hal/kova_hal_crypto.h"

namespace {

// The check reports this size to PSA, and signing derives the signature's length from it, so the
// two must agree.
constexpr size_t kKeyBits = 256;

} // namespace

psa_status_t psa_wrapped_key_check(psa_key_type_t type, size_t data_length, size_t* bits) {
    if(type != PSA_KEY_TYPE_ECC_KEY_PAIR(PSA_ECC_FAMILY_SECP_R1)) return PSA_ERROR_NOT_SUPPORTED;
    if(data_length != kCryptoP256PrivateKeySize) return PSA_ERROR_INVALID_ARGUMENT;
    *bits = kKeyBits;
    return PSA_SUCCESS;
}

psa_status_t psa_wrapped_key_sign_message(const uint8_t* key, size_t key_size, psa_algorithm_t alg,
                                          const uint8_t* message, size_t message_length,
                                          uint8_t* signature, size_t signature_size,
                                          size_t* signature_length) {
    // The engine takes a 16-bit length. Without the limit, a message of 65536 bytes would be cut
    // to length 0 by the cast below.
    if(alg != PSA_ALG_ECDSA(PSA_ALG_SHA_256) || !message ||
       message_length > std::numeric_limits<uint16_t>::max()) {
        return PSA_ERROR_NOT_SUPPORTED;
    }
    // A raw signature is r and s at 32 bytes each, so 64 bytes are needed.
    if(signature_size < PSA_ECDSA_SIGNATURE_SIZE(kKeyBits)) return PSA_ERROR_BUFFER_TOO_SMALL;

    std::array<uint8_t, kCryptoMaxSignatureSize> der;
    // Goes in as the room in the buffer and comes back as the length used, which varies with DER.
    size_t der_length = der.size();
    // The key arrives wrapped, and the engine is told so. The owner releases the context on every
    // way out.
    const kova::Owned<KovaHalCryptoEcdsa> signer(kova_hal_crypto_ecdsa_sign_init(
        KovaHalCryptoEcdsaModeSha256, key, static_cast<uint32_t>(key_size),
        KovaHalCryptoWrappingModeOn));
    // The order matters: der holds nothing to convert until signing has succeeded. PSA expects the
    // raw form, not DER.
    if(!kova_hal_crypto_ecdsa_sign(signer.get(), message, static_cast<uint16_t>(message_length),
                                   der.data(), &der_length) ||
       mbedtls_ecdsa_der_to_raw(kKeyBits, der.data(), der_length, signature, signature_size,
                                signature_length) != 0) {
        return PSA_ERROR_HARDWARE_FAILURE;
    }
    return PSA_SUCCESS;
}
