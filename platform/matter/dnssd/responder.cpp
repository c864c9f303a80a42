#include "platform/matter/dnssd/responder.h"

#include <utility>

#include "platform/matter/core/logging.h"
#include "platform/matter/inet/interfaces.h"

namespace chip::Dnssd {
namespace {

using Style = Records::Style;

constexpr uint16_t kPort = 5353;
constexpr Inet::IpAddress kGroup = {{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFB}};
constexpr uint16_t kAuthoritativeResponse = 0x8400;

constexpr uint8_t kAnnouncements = 3;
constexpr uint32_t kSecondMs = 1000;

/// Holds all the records of one service, without compression, and fits the smallest IPv6 packet.
constinit std::array<uint8_t, 1232> sPacket = {};

bool HasAddress(Inet::InterfaceId interface) {
    Inet::IpAddress address;
    return Inet::AddressIterator(interface).Next(address);
}

/// Whether a sender is on our own link. No other is answered, lest the node amplify an attack.
bool IsOnLink(const Inet::Datagram& datagram) {
    const Inet::IpAddress& sender = datagram.source.address;
    if(datagram.destination == kGroup || sender.IsLinkLocal()) return true;

    constexpr size_t kPrefixSize = 8;
    Inet::AddressIterator addresses(datagram.source.interface);
    for(Inet::IpAddress own; addresses.Next(own);) {
        if(std::equal(own.bytes.begin(), own.bytes.begin() + kPrefixSize, sender.bytes.begin())) {
            return true;
        }
    }
    return false;
}

} // namespace

CHIP_ERROR Responder::Start(uint16_t servicePort) {
    mServicePort = servicePort;
    CHIP_TRY(Inet::UdpEndPoints().Open(kPort, *this, mEndPoint));
    Restart();
    return Error::kNone;
}

void Responder::Publish(const Service& service) {
    for(const Entry& entry : mEntries) {
        if(entry.service.HasNameOf(service)) return;
    }
    if(!mEntries.Add({service, kAnnouncements})) return;
    LogProgress(LogModule::kDiscovery, "Advertising %s", service.instance.data());
    ScheduleAnnouncement(0);
}

void Responder::WithdrawIf(bool (*unwanted)(const Service&)) {
    // The addresses and the type may still serve other services.
    constexpr RecordSet kOwnRecords = kAllRecords & ~(kAddressRecords | kTypePointer);
    for(const Entry& entry : mEntries) {
        if(!unwanted(entry.service)) continue;
        LogProgress(LogModule::kDiscovery, "Withdrawing %s", entry.service.instance.data());
        Broadcast(entry.service, kOwnRecords, Style::kGoodbye);
    }
    mEntries.RemoveIf([unwanted](const Entry& entry) { return unwanted(entry.service); });
}

void Responder::Restart() {
    LogFailure(LogModule::kDiscovery, "Joining the group", Inet::JoinMulticastGroup(kGroup));
    for(Entry& entry : mEntries) {
        entry.announcementsLeft = kAnnouncements;
    }
    ScheduleAnnouncement(0);
}

void Responder::ScheduleAnnouncement(uint32_t delayMs) {
    LogFailure(LogModule::kDiscovery, "Scheduling an announcement",
               System::SystemLayer().StartTimer(
                   delayMs, System::Call<Responder, &Responder::Announce>, this));
}

void Responder::Announce() {
    bool linked = false;
    for(Inet::InterfaceIterator it; it.Next();) {
        linked = linked || it.IsUp();
    }
    // The link's return brings a restart. An address comes without a word, so it is waited for.
    if(!linked) return;

    for(Entry& entry : mEntries) {
        if(entry.announcementsLeft == 0) continue;
        if(Broadcast(entry.service, kAllRecords, Style::kMulticastDns)) entry.announcementsLeft--;
        if(entry.announcementsLeft > 0) ScheduleAnnouncement(kSecondMs);
    }
}

bool Responder::Broadcast(const Service& service, RecordSet chosen, Style style) {
    bool sent = false;
    for(Inet::InterfaceIterator it; it.Next();) {
        if(!it.IsUp() || !HasAddress(it.GetId())) continue;
        const Records records(service, mServicePort, it.GetId());
        sent = Send({kGroup, kPort, it.GetId()}, records, chosen, style) || sent;
    }
    return sent;
}

void Responder::OnDatagram(const Inet::Datagram& datagram) {
    if(!IsOnLink(datagram)) return;
    const Inet::PeerAddress& source = datagram.source;

    bool addressesSent = false;
    for(Entry& entry : mEntries) {
        const Records records(entry.service, mServicePort, source.interface);
        const std::optional query = Query::Read(datagram.payload, records);
        if(!query) return;

        // Every service has the same addresses.
        if(query->answers == kAddressRecords && std::exchange(addressesSent, true)) continue;

        if(source.port != kPort) {
            Send(source, records, query->answers, Style::kPlainDns, query->echo);
        } else if(query->wantsUnicast || !datagram.destination.IsMulticast()) {
            Send(source, records, query->answers, Style::kMulticastDns);
        } else {
            Send({kGroup, kPort, source.interface}, records, Throttle(entry, query->answers),
                 Style::kMulticastDns);
        }
    }
}

/// However many ask, a record is multicast once a second.
RecordSet Responder::Throttle(Entry& entry, RecordSet answers) {
    if(System::Now() - entry.multicastTime >= kSecondMs) {
        entry.multicastTime = System::Now();
        entry.justMulticast = 0;
    }
    const RecordSet fresh = answers & static_cast<RecordSet>(~entry.justMulticast);
    entry.justMulticast |= fresh;
    return fresh;
}

bool Responder::Send(const Inet::PeerAddress& destination, const Records& records,
                     RecordSet answers, Style style, const Query::Echo& echo) {
    ByteWriter out(sPacket);
    out.PutBigEndian<uint16_t>(echo.id).PutBigEndian<uint16_t>(kAuthoritativeResponse);
    out.PutBigEndian<uint16_t>(echo.questionCount);
    ByteWriter counts(out.Reserve(3 * sizeof(uint16_t)));
    out.PutBytes(echo.questions);

    const RecordSet extras = style == Style::kGoodbye ? 0 : Records::Following(answers);
    const uint16_t answerCount = records.Write(out, answers, style);
    const uint16_t extraCount = records.Write(out, extras, style);
    counts.PutBigEndian<uint16_t>(answerCount).PutBigEndian<uint16_t>(0);
    counts.PutBigEndian<uint16_t>(extraCount);
    return answerCount > 0 && out.Ok() && !Failed(mEndPoint->Send(destination, out.Written()));
}

} // namespace chip::Dnssd
