#include "platform/matter/inet/interfaces.h"

#include <array>

#include "platform/matter/inet/lwip_i.h"

namespace chip::Inet {

bool InterfaceIterator::Next() {
    const CoreLock lock;
    const netif* next = netif_list;
    if(mId != kAnyInterface) {
        const netif* current = netif_get_by_index(mId);
        next = current == nullptr ? nullptr : current->next;
    }
    if(next == nullptr) return false;
    mId = netif_get_index(next);
    return true;
}

bool InterfaceIterator::IsUp() const {
    const CoreLock lock;
    return HasLink(netif_get_by_index(mId));
}

CHIP_ERROR InterfaceIterator::GetName(MutableCharSpan name) const {
    const CoreLock lock;
    std::array<char, NETIF_NAMESIZE> text{};
    if(netif_index_to_name(mId, text.data()) == nullptr) return Error::kIncorrectState;
    return CopyText(text.data(), name);
}

CHIP_ERROR InterfaceIterator::GetHardwareAddress(MutableByteSpan& address) const {
    const CoreLock lock;
    const netif* interface = netif_get_by_index(mId);
    if(interface == nullptr) return Error::kIncorrectState;
    return CopySpanToMutableSpan({interface->hwaddr, interface->hwaddr_len}, address);
}

bool AddressIterator::Next(IpAddress& address) {
    const CoreLock lock;
    const netif* interface = netif_get_by_index(mInterface);
    while(interface != nullptr && mSlot < LWIP_IPV6_NUM_ADDRESSES) {
        const uint8_t slot = mSlot++;
        if(ip6_addr_isvalid(netif_ip6_addr_state(interface, slot))) {
            address = FromLwip(interface->ip6_addr[slot]);
            return true;
        }
    }
    return false;
}

} // namespace chip::Inet
