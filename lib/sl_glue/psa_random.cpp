// PSA Crypto draws its random numbers straight from the hardware generator.

#include <psa/crypto.h>

#include "targets/k71/kova_hal/kova_hal_random.h"

extern "C" psa_status_t mbedtls_psa_external_get_random(mbedtls_psa_external_random_context_t*,
                                                        uint8_t* output, size_t output_size,
                                                        size_t* output_length) {
    kova_hal_random_fill_buf(output, static_cast<uint32_t>(output_size));
    *output_length = output_size;
    return PSA_SUCCESS;
}
