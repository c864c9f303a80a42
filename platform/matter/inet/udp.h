#pragma once

#include <array>
#include <atomic>

#include "platform/matter/core/span.h"
#include "platform/matter/inet/address.h"
#include "platform/matter/system/layer.h"

struct udp_pcb;

namespace chip::Inet {

/// Longer datagrams are dropped on arrival and refused for sending.
inline constexpr size_t kMaxDatagramSize = 1500;

/// However fast the network sends, an end point takes up no more of the event queue and of the heap
/// than this many datagrams do. The rest are dropped, as UDP allows.
inline constexpr uint8_t kMaxWaitingDatagrams = 6;

/// The operational port and multicast DNS. Together they take up no more of the event queue than
/// kMaxEndPoints * kMaxWaitingDatagrams entries.
inline constexpr size_t kMaxEndPoints = 2;

struct Datagram {
    PeerAddress source;
    IpAddress destination;   ///< One of our addresses, or a group that we joined.
    MutableByteSpan payload; ///< Never empty. The listener may change it, as in decrypting.
};

class UdpListener {
public:
    /// Called in the event loop with the stack lock held. The payload lasts until it returns.
    virtual void OnDatagram(const Datagram& datagram) = 0;

protected:
    ~UdpListener() = default;
};

/// A UDP port on every interface. It stays open for the rest of the run.
class UdpEndPoint {
public:
    /// Sends a copy of `payload`. Fails with an error of the IP stack while the link is down.
    CHIP_ERROR Send(const PeerAddress& destination, ByteSpan payload);

private:
    friend class UdpEndPointManager;
    friend struct UdpReceiver;

    udp_pcb* mPcb = nullptr;
    UdpListener* mListener = nullptr;
    std::atomic<uint8_t> mWaiting = 0; ///< Datagrams on their way to the event loop.
};

class UdpEndPointManager {
public:
    /// Gives kIncorrectState unless the system layer, which delivers the datagrams, is ready.
    CHIP_ERROR Init(System::Layer& layer);

    CHIP_ERROR Open(uint16_t port, UdpListener& listener, UdpEndPoint*& endPoint);

private:
    std::array<UdpEndPoint, kMaxEndPoints> mPool{};
    bool mInitialized = false;
};

UdpEndPointManager& UdpEndPoints();

/// Makes every interface take the group's datagrams, for all end points. Joins are not counted:
/// joining again does no harm, and one call of LeaveMulticastGroup ends the membership.
CHIP_ERROR JoinMulticastGroup(const IpAddress& group);
void LeaveMulticastGroup(const IpAddress& group);

} // namespace chip::Inet
