#include <cstdio>
#include <vector>

#include "applications/system/crypto_test/crypto_common.h"
#include "lib/kova/core/string.h"
#include "platform/mbedtls/owners.h"

namespace {

constexpr size_t kBufferSize = 2048;
constexpr size_t kBytesPerLine = 16;

// Matter sets these aside for tests.
constexpr unsigned kVendorId = 0xFFF1;
constexpr unsigned kProductId = 0x8000;

void set_subject(mbed::CsrWriter& writer) {
    const kova::Owned<KovaString> text(kova_string_alloc());
    kova_string_printf(text.get(), "CN=%s Mvid:%04X Mpid:%04X", "Matter Light #1", kVendorId,
                       kProductId);
    const char* subject = kova_string_get_cstr(text.get());
    printf("Subject name: %s\r\n", subject);
    if(const int error = writer.set_subject(subject)) {
        printf("\033[31mFailed to set subject name: %d\r\n\033[0m", error);
    } else {
        printf("\033[32mSubject name set to: %s\r\n\033[0m", subject);
    }
}

void print_pem(mbed::CsrWriter& writer, std::span<uint8_t> buffer) {
    if(const int error = writer.write_pem(buffer)) {
        printf("\033[31mFailed to write CSR in PEM format: %d\r\n\033[0m", error);
        return;
    }
    printf("\033[32mCSR in PEM format generated successfully\r\n\033[0m");
    printf("CSR in PEM format:\r\n\r\n%s\r\n", reinterpret_cast<const char*>(buffer.data()));
}

void print_der(mbed::CsrWriter& writer, std::span<uint8_t> buffer) {
    const int length = writer.write_der(buffer);
    if(length < 0) {
        printf("\033[31mFailed to write CSR in DER format: %d\r\n\033[0m", length);
        return;
    }
    printf("\033[32mCSR in DER format generated successfully\r\n\033[0m");
    printf("CSR in DER format, size: %d bytes\r\n\r\n", length);
    size_t printed = 0;
    for(const uint8_t byte : buffer.last(static_cast<size_t>(length))) {
        printf("%02X%s", byte, ++printed % kBytesPerLine == 0 ? "\r\n" : " ");
    }
    printf("\r\n");
}

} // namespace

void crypto_csr_test() {
    std::vector<uint8_t> buffer(kBufferSize);
    crypto_common_start_psa();
    mbed::PsaKey key;
    crypto_common_print_import(key.import(mbed::kKeyPair, kPrivateKeyB.size() * 8,
                                          mbed::kUseOnMessages | mbed::kUseOnHashes, kPrivateKeyB));

    puts("Generating CSR...\r");
    mbed::CsrWriter writer;
    set_subject(writer);
    if(const int error = writer.set_key(key)) {
        printf("\033[31mFailed to setup key context: %d\r\n\033[0m", error);
    } else {
        printf("\033[32mKey context setup successful\r\n\033[0m");
    }
    print_pem(writer, buffer);
    print_der(writer, buffer);
}
