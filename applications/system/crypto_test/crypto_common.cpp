#include "applications/system/crypto_test/crypto_common.h"

#include <algorithm>
#include <cstdio>

#include <psa/crypto.h>

void crypto_common_print_buffer_hex(const char* tag, ByteView bytes) {
    printf("%s", tag);
    for(const uint8_t byte : bytes) {
        printf("%02X", byte);
    }
    printf("\r\n");
}

void crypto_common_print_buffer_char(const char* tag, ByteView bytes) {
    printf("%s", tag);
    for(const uint8_t byte : bytes) {
        if(byte == 0) {
            printf("[00]");
        } else {
            putchar(byte);
        }
    }
    printf("\r\n");
}

void crypto_common_print_verdict(const char* name, ByteView digest, ByteView expected) {
    if(std::ranges::equal(digest, expected)) {
        printf("\033[32m%s mode success\033[0m\r\n", name);
    } else {
        printf("\033[31m%s mode failed\033[0m\r\n", name);
    }
}

void crypto_common_print_psa(int32_t status, const char* success, const char* failure) {
    if(status == PSA_SUCCESS) {
        printf("\033[32m%s\r\n\033[0m", success);
    } else {
        printf("\033[31m%s 0x%08lX\r\n\033[0m", failure, status);
    }
}

void crypto_common_start_psa() {
    crypto_common_print_psa(psa_crypto_init(), "PSA crypto library initialization Success",
                            "PSA crypto library initialization failed with error:");
}

void crypto_common_print_import(int32_t status) {
    crypto_common_print_psa(status, "Import Key success", "Import Key failed with error: status");
}
