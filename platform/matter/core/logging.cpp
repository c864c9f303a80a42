/*
 * Turns a module and a printf format into a line for the firmware's LogV(). The variadic functions
 * differ only in their category: each one packs its arguments into a va_list and passes them on
 * with the module's initials. LogBytes() and LogFailure() build on these functions, so their
 * output takes the same path. Nothing here keeps state between calls.
 */
#include "platform/matter/core/logging.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace chip {
namespace {

const char* Initials(LogModule module) {
    switch(module) {
    case LogModule::kAccessControl:
        return "ACL";
    case LogModule::kCrypto:
        return "CR";
    case LogModule::kDataModel:
        return "DM";
    case LogModule::kDeviceLayer:
        return "DL";
    case LogModule::kDiscovery:
        return "DIS";
    case LogModule::kExchangeManager:
        return "EM";
    case LogModule::kFabrics:
        return "FAB";
    case LogModule::kInet:
        return "IN";
    case LogModule::kInteractionModel:
        return "IM";
    case LogModule::kSecureChannel:
        return "SC";
    case LogModule::kServer:
        return "SVR";
    case LogModule::kUnnamed:
        break;
    }
    // Reached by kUnnamed, and by a value outside the enumeration, so the result is never null.
    return "-";
}

} // namespace

void LogError(LogModule module, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Logging::Platform::LogV(Initials(module), Logging::Category::kError, format, arguments);
    va_end(arguments);
}

void LogProgress(LogModule module, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Logging::Platform::LogV(Initials(module), Logging::Category::kProgress, format, arguments);
    va_end(arguments);
}

void LogDetail(LogModule module, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Logging::Platform::LogV(Initials(module), Logging::Category::kDetail, format, arguments);
    va_end(arguments);
}

void LogBytes(LogModule module, ByteSpan bytes) {
    constexpr size_t kBytesPerLine = 64;
    // An empty block logs nothing. One of 100 bytes gives two lines, of 64 and 36 bytes.
    while(!bytes.empty()) {
        const size_t count = std::min(bytes.size(), kBytesPerLine);
        std::array<char, 2 * kBytesPerLine + 1> line;
        for(size_t i = 0; i < count; ++i) {
            // The size of 3 covers two digits and a terminator, which the next byte's digits
            // overwrite. After a full line the last terminator lands at index 128, the final place
            // of the array.
            snprintf(&line[2 * i], 3, "%02x", bytes[i]);
        }
        LogDetail(module, "%s", line.data());
        bytes = bytes.subspan(count);
    }
}

void LogFailure(LogModule module, const char* what, CHIP_ERROR error) {
    if(Failed(error)) LogError(module, "%s failed: %lx", what, Code(error));
}

} // namespace chip
