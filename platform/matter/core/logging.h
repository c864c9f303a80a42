#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/matter/core/span.h"

namespace chip {

/// The part of the stack that a log line comes from. The log shows its initials.
enum class LogModule : uint8_t {
    kUnnamed,
    kAccessControl,
    kCrypto,
    kDataModel,
    kDeviceLayer,
    kDiscovery,
    kExchangeManager,
    kFabrics,
    kInet,
    kInteractionModel,
    kSecureChannel,
    kServer,
};

/// Any thread may log. The formats are printf's; errors go in as "%lx" with `Code(error)`.
[[gnu::format(printf, 2, 3)]] void LogError(LogModule module, const char* format, ...);
[[gnu::format(printf, 2, 3)]] void LogProgress(LogModule module, const char* format, ...);
[[gnu::format(printf, 2, 3)]] void LogDetail(LogModule module, const char* format, ...);

/// Logs a block in hexadecimal, at detail level.
void LogBytes(LogModule module, ByteSpan bytes);

/// Logs "<what> failed: <code>" if `error` is one: for results that no caller can act on.
void LogFailure(LogModule module, const char* what, CHIP_ERROR error);

namespace Logging {

enum class Category : uint8_t {
    kError = 1,
    kProgress = 2,
    kDetail = 3,
};

namespace Platform {

/// Puts out one line. The firmware defines it.
[[gnu::format(printf, 3, 0)]] void LogV(const char* module, Category category, const char* format,
                                        va_list arguments);

} // namespace Platform
} // namespace Logging
} // namespace chip
