#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/matter/core/span.h"

namespace chip {

/// What is left of the smallest IPv6 packet after the IPv6 and UDP headers.
inline constexpr size_t kMaxPacketSize = 1280 - 40 - 8;

/// What is left of that after the message header, the exchange header and the integrity check.
inline constexpr size_t kMaxPayloadSize = kMaxPacketSize - 8 - 10 - 16;

/// A vendor's own protocols have its number in the high half.
enum class Protocol : uint32_t {
    kSecureChannel = 0,
    kInteractionModel = 1,
};

/// In the secure channel's protocol: a message that only acknowledges another.
inline constexpr uint8_t kStandaloneAckOpcode = 0x10;

/// An authentic, fresh message. The payload is valid only until the handler returns.
struct Message {
    Protocol protocol;
    uint8_t opcode;
    ByteSpan payload;
};

} // namespace chip
