#pragma once

#include "platform/matter/credentials/fabric_table.h"
#include "platform/matter/dnssd/query.h"
#include "platform/matter/inet/udp.h"
#include "platform/matter/system/clock.h"

namespace chip::Dnssd {

/// Answers multicast DNS queries for a few services, and announces their coming and going.
///
/// It does not probe for conflicts: every name is random or is made from a unique number.
class Responder final : private Inet::UdpListener {
public:
    /// One for each fabric, and the commissionable service.
    static constexpr uint16_t kMaxServices = kMaxFabrics + 1;

    CHIP_ERROR Start(uint16_t servicePort);

    /// Adds a service, unless one of that name is there.
    void Publish(const Service& service);

    /// Withdraws the services for which `unwanted` holds.
    void WithdrawIf(bool (*unwanted)(const Service&));

    /// Announces everything anew, as after a change of network.
    void Restart();

private:
    struct Entry {
        Service service;
        uint8_t announcementsLeft = 0;
        /// What has been multicast in the second since `multicastTime`.
        RecordSet justMulticast = 0;
        System::Clock::Timestamp multicastTime = 0;
    };

    void OnDatagram(const Inet::Datagram& datagram) override;
    static RecordSet Throttle(Entry& entry, RecordSet answers);
    void Announce();
    void ScheduleAnnouncement(uint32_t delayMs);
    bool Broadcast(const Service& service, RecordSet chosen, Records::Style style);
    bool Send(const Inet::PeerAddress& destination, const Records& records, RecordSet answers,
              Records::Style style, const Query::Echo& echo = {});

    Inet::UdpEndPoint* mEndPoint = nullptr;
    uint16_t mServicePort = 0;
    BoundedList<Entry, kMaxServices> mEntries;
};

} // namespace chip::Dnssd
