#include "platform/matter/inet/udp.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <lwip/mld6.h>
#include <lwip/udp.h>

#include "platform/matter/inet/lwip_i.h"
#include "platform/matter/system/eventing.h"

namespace chip::Inet {
namespace {

using OwnedPbuf = std::unique_ptr<pbuf, decltype([](pbuf* buffer) { pbuf_free(buffer); })>;

constinit UdpEndPointManager sManager;

} // namespace

/// Carries one datagram from the IP stack's thread to the event loop. It is a copy, so that a slow
/// handshake never ties up the IP stack's few buffers.
struct UdpReceiver {
    UdpEndPoint& endPoint;
    PeerAddress source;
    IpAddress destination;
    std::vector<uint8_t> payload;

    static void OnArrival(void* context, udp_pcb*, pbuf* buffer, const ip_addr_t* from,
                          uint16_t port) {
        const OwnedPbuf owner(buffer);
        auto& endPoint = *static_cast<UdpEndPoint*>(context);
        const uint16_t size = buffer->tot_len;
        if(size == 0 || size > kMaxDatagramSize || endPoint.mWaiting >= kMaxWaitingDatagrams)
            return;

        auto* receiver = new UdpReceiver{
            .endPoint = endPoint,
            .source = {FromLwip(*from), port, netif_get_index(ip_current_input_netif())},
            .destination = FromLwip(*ip6_current_dest_addr()),
            .payload = std::vector<uint8_t>(size),
        };
        pbuf_copy_partial(buffer, receiver->payload.data(), size, 0);

        ++endPoint.mWaiting;
        const auto deliver = System::LambdaBridge::Of([receiver] { receiver->Deliver(); });
        if(Failed(System::PlatformEventing::ScheduleLambda(deliver))) receiver->Finish();
    }

    void Deliver() {
        endPoint.mListener->OnDatagram({source, destination, payload});
        Finish();
    }

    void Finish() {
        --endPoint.mWaiting;
        delete this;
    }
};

CHIP_ERROR UdpEndPoint::Send(const PeerAddress& destination, ByteSpan payload) {
    if(payload.size() > kMaxDatagramSize) return Error::kMessageTooLong;
    const auto size = static_cast<uint16_t>(payload.size());

    const CoreLock lock;
    netif* interface = destination.interface == kAnyInterface
                           ? netif_default
                           : netif_get_by_index(destination.interface);
    if(!HasLink(interface)) return FromLwip(ERR_RTE);

    const OwnedPbuf buffer(pbuf_alloc(PBUF_TRANSPORT, size, PBUF_RAM));
    if(!buffer) return Error::kNoMemory;
    std::ranges::copy(payload, static_cast<uint8_t*>(buffer->payload));

    const ip6_addr_t address = ToLwip(destination.address, *interface);
    return FromLwip(udp_sendto_if(mPcb, buffer.get(), &address, destination.port, interface));
}

CHIP_ERROR UdpEndPointManager::Init(System::Layer& layer) {
    mInitialized = layer.IsInitialized();
    return Require(mInitialized, Error::kIncorrectState);
}

CHIP_ERROR UdpEndPointManager::Open(uint16_t port, UdpListener& listener, UdpEndPoint*& endPoint) {
    if(!mInitialized) return Error::kIncorrectState;
    const auto unused = std::ranges::find(mPool, nullptr, &UdpEndPoint::mPcb);
    if(unused == mPool.end()) return Error::kNoMemory;

    const CoreLock lock;
    udp_pcb* pcb = udp_new();
    if(pcb == nullptr) return Error::kNoMemory;
    if(const err_t status = udp_bind(pcb, IP6_ADDR_ANY, port); status != ERR_OK) {
        udp_remove(pcb);
        return FromLwip(status);
    }

    endPoint = &*unused;
    endPoint->mPcb = pcb;
    endPoint->mListener = &listener;
    udp_recv(pcb, UdpReceiver::OnArrival, endPoint);
    return Error::kNone;
}

UdpEndPointManager& UdpEndPoints() {
    return sManager;
}

CHIP_ERROR JoinMulticastGroup(const IpAddress& group) {
    if(!group.IsMulticast()) return Error::kInvalidArgument;
    const CoreLock lock;
    for(netif* interface = netif_list; interface != nullptr; interface = interface->next) {
        const ip6_addr_t address = ToLwip(group, *interface);
        if(mld6_lookfor_group(interface, &address) != nullptr) continue;
        CHIP_TRY(FromLwip(mld6_joingroup_netif(interface, &address)));
    }
    return Error::kNone;
}

void LeaveMulticastGroup(const IpAddress& group) {
    const CoreLock lock;
    for(netif* interface = netif_list; interface != nullptr; interface = interface->next) {
        const ip6_addr_t address = ToLwip(group, *interface);
        mld6_leavegroup_netif(interface, &address);
    }
}

} // namespace chip::Inet
