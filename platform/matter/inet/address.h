#pragma once

#include <array>
#include <cstdint>

namespace chip::Inet {

/// An IPv6 address, in network order.
struct IpAddress {
    std::array<uint8_t, 16> bytes{};

    constexpr bool IsMulticast() const { return bytes[0] == 0xFF; }
    constexpr bool IsLinkLocal() const { return bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80; }
    bool operator==(const IpAddress&) const = default;
};

/// The IP stack's number for a network interface.
using InterfaceId = uint8_t;

/// Leaves the choice of the interface to the IP stack.
inline constexpr InterfaceId kAnyInterface = 0;

/// The far end of a datagram.
struct PeerAddress {
    IpAddress address;
    uint16_t port = 0;
    InterfaceId interface = kAnyInterface;

    bool operator==(const PeerAddress&) const = default;
};

} // namespace chip::Inet
