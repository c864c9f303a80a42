#pragma once

#include <cstdint>

namespace chip::app {

/// The interaction model's status codes.
enum class Status : uint8_t {
    kSuccess = 0x00,
    kFailure = 0x01,
    kUnsupportedAccess = 0x7E,
    kUnsupportedEndpoint = 0x7F,
    kInvalidAction = 0x80,
    kUnsupportedCommand = 0x81,
    kInvalidCommand = 0x85,
    kUnsupportedAttribute = 0x86,
    kConstraintError = 0x87,
    kUnsupportedWrite = 0x88,
    kResourceExhausted = 0x89,
    kNotFound = 0x8B,
    kDataVersionMismatch = 0x92,
    kTimeout = 0x94,
    kBusy = 0x9C,
    kUnsupportedCluster = 0xC3,
    kNeedsTimedInteraction = 0xC6,
    kUnsupportedEvent = 0xC7,
    kPathsExhausted = 0xC8,
    kTimedRequestMismatch = 0xC9,
    kFailSafeRequired = 0xCA,
};

} // namespace chip::app
