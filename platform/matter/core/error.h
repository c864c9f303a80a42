#pragma once

#include <cstdint>

namespace chip {

/// The result of every operation of the Matter stack that can fail. The numbers appear in the log.
enum class [[nodiscard]] Error : uint32_t{
    kNone = 0x00,
    kIncorrectState = 0x03,
    kMessageTooLong = 0x04,
    kNoMemory = 0x0B,
    kIntegrityCheckFailed = 0x13,
    kInvalidSignature = 0x14,
    kBufferTooSmall = 0x19,
    kDuplicateKeyId = 0x1A,
    kUninitialized = 0x1C,
    kInvalidStringLength = 0x1E,
    kMalformed = 0x20, ///< Outside bytes end too soon or break their format.
    kAccessDenied = 0x21,
    kNotFound = 0x22,
    kBusy = 0x23,
    kNotImplemented = 0x2D,
    kInvalidArgument = 0x2F,
    kTimeout = 0x32,
    kCertificateNotFound = 0x53,
    kNotSupported = 0x6C,
    kInvalidTime = 0x86,
    kInvalidIntegerValue = 0x8F,
    kStorageFailed = 0x9F,
    kValueNotFound = 0xA0, ///< The key-value store, or the key store, has no such entry.
    kInternal = 0xAC,
    kWriteFailed = 0xAF,
    kRealTimeNotSynced = 0xBF,
    kConfigNotFound = 0x201,
};

/// Whose code an error carries. The range is the top byte of its number.
enum class ErrorRange : uint8_t {
    kStack,
    kOs,
    kLwip,
};

/// Wraps the status code of the operating system or of the IP stack, keeping its low 24 bits.
constexpr Error ForeignError(ErrorRange range, int32_t status) {
    return static_cast<Error>(static_cast<uint32_t>(range) << 24 |
                              (static_cast<uint32_t>(status) & 0xFFFFFF));
}

constexpr bool Failed(Error error) {
    return error != Error::kNone;
}

/// The error's number, for "%lx".
constexpr uint32_t Code(Error error) {
    return static_cast<uint32_t>(error);
}

/// Success if `condition` holds, and `otherwise` if not: `CHIP_TRY(Require(ok, Error::kBusy));`
constexpr Error Require(bool condition, Error otherwise) {
    return condition ? Error::kNone : otherwise;
}

/// A few words on the error, for the log.
const char* ErrorText(Error error);

} // namespace chip

using CHIP_ERROR = chip::Error;

/// Returns from the calling function with the error of `...`, unless that succeeded.
#define CHIP_TRY(...)                                                                   \
    do {                                                                                \
        if(const CHIP_ERROR tried = (__VA_ARGS__); ::chip::Failed(tried)) return tried; \
    } while(false)
