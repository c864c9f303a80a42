#pragma once

#include "platform/matter/core/span.h"
#include "platform/matter/inet/address.h"

namespace chip::Inet {

/// Walks the IP stack's interfaces: `for(InterfaceIterator it; it.Next();) { ... }`. It holds no
/// lock between calls, so the body may send.
class InterfaceIterator {
public:
    /// Moves to the first interface, and then to each further one. False when none is left.
    bool Next();

    InterfaceId GetId() const { return mId; }

    /// Whether the interface is up and has a link.
    bool IsUp() const;

    /// Writes the name with a terminator.
    CHIP_ERROR GetName(MutableCharSpan name) const;

    CHIP_ERROR GetHardwareAddress(MutableByteSpan& address) const;

private:
    InterfaceId mId = kAnyInterface;
};

/// Walks the usable addresses of an interface: `for(IpAddress a; it.Next(a);) { ... }`. A new
/// address is usable only once it has proved unique on the link, about a second later.
class AddressIterator {
public:
    explicit AddressIterator(InterfaceId interface) : mInterface(interface) {}

    bool Next(IpAddress& address);

private:
    InterfaceId mInterface;
    uint8_t mSlot = 0;
};

} // namespace chip::Inet
