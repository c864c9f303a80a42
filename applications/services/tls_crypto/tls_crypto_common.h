/// The messages of the TLS signing channel, in both directions.
#pragma once

#include <cstddef>
#include <cstdint>

enum TlsCryptoCmd : uint32_t {
    TlsCryptoSignRequest,  ///< Carries the bytes to be hashed and signed.
    TlsCryptoSignResponse, ///< Carries the DER signature.
    TlsCryptoCertRequest,
    TlsCryptoCertResponse, ///< Carries the DER certificate.
    TlsCryptoError = 0xFFFFFFFF,
};

inline constexpr uint8_t kTlsCryptoSlotCount = 2;
inline constexpr size_t kTlsCryptoMaxDataSize = 800;

struct TlsCryptoMessageHeader {
    TlsCryptoCmd type;
    uint32_t data_size;
    uint8_t key_slot;
    uint8_t pad[3]; ///< A response repeats the request's.
};
static_assert(sizeof(TlsCryptoMessageHeader) == 12);

/// Only `data_size` bytes of the data travel.
struct TlsCryptoMessageGeneric {
    TlsCryptoMessageHeader header;
    uint8_t data[kTlsCryptoMaxDataSize];
};
static_assert(sizeof(TlsCryptoMessageGeneric) == 812);
