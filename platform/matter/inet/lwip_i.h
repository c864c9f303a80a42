#pragma once

#include <cstring>

#include <lwip/netif.h>
#include <lwip/tcpip.h>

#include "platform/matter/core/error.h"
#include "platform/matter/inet/address.h"

namespace chip::Inet {

/// Holds the IP stack's core lock for a scope. It may be taken under the Matter stack's lock, but
/// never the other way round.
class CoreLock {
public:
    CoreLock() { LOCK_TCPIP_CORE(); }
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;
    ~CoreLock() { UNLOCK_TCPIP_CORE(); }
};

inline bool HasLink(const netif* interface) {
    return interface != nullptr && netif_is_up(interface) && netif_is_link_up(interface);
}

inline CHIP_ERROR FromLwip(err_t status) {
    return status == ERR_OK ? Error::kNone : ForeignError(ErrorRange::kLwip, -status);
}

inline IpAddress FromLwip(const ip6_addr_t& address) {
    IpAddress converted;
    std::memcpy(converted.bytes.data(), address.addr, converted.bytes.size());
    return converted;
}

/// An address that is valid on one link only is tied to `interface`.
inline ip6_addr_t ToLwip(const IpAddress& address, const netif& interface) {
    ip6_addr_t converted{};
    std::memcpy(converted.addr, address.bytes.data(), address.bytes.size());
    ip6_addr_assign_zone(&converted, IP6_UNKNOWN, &interface);
    return converted;
}

} // namespace chip::Inet
