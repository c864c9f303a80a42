/*
 * Sorts incoming datagrams by their header into group, unsecured and secure traffic, decrypts what
 * is encrypted, and hands the result to Exchanges(). GroupReceiver has already checked group
 * messages for replay, while session messages are passed on with their counter. In the other
 * direction Encode() builds a packet and Send() passes it to the endpoint that Open() has set up,
 * so Open() must have succeeded before anything is sent.
 */
#include "platform/matter/transport/port.h"

#include "platform/matter/inet/udp.h"
#include "platform/matter/transport/exchange_manager.h"
#include "platform/matter/transport/forgery_tally.h"
#include "platform/matter/transport/group_receiver.h"

namespace chip::Port {
namespace {

constinit Inet::UdpEndPoint* gEndPoint = nullptr;
constinit GroupReceiver gGroups;
constinit ForgeryTally gForgeries("session");

void ReceiveGroup(ByteSpan packet, const PacketHeader& packetHeader) {
    const std::optional received = gGroups.Receive(packet, packetHeader);
    if(!received) return;

    ByteReader in(received->body);
    if(const std::optional header = ExchangeHeader::Read(in)) {
        Exchanges().OnGroupMessage(received->sender, *header, in.Rest());
    }
}

void ReceiveUnsecured(const Inet::PeerAddress& from, const PacketHeader& packetHeader,
                      ByteReader in) {
    const std::optional header = ExchangeHeader::Read(in);
    if(!header || header->protocol != Protocol::kSecureChannel) return;
    // An initiator names itself as the source and gives no destination. These checks precede
    // Unsecured(), which may give an older handshake's place to a new initiator.
    if(!packetHeader.source || packetHeader.destination) return;

    Session& session = Sessions().Unsecured(*packetHeader.source);
    Exchanges().OnMessage(session, from, packetHeader.counter, *header, in.Rest());
}

void ReceiveSecure(const Inet::Datagram& datagram, const PacketHeader& packetHeader,
                   size_t headerSize) {
    // Closed sessions are found too, as they linger until their last answer is delivered.
    Session* const session = Sessions().FindByLocalId(packetHeader.sessionId);
    if(!session) return;
    const std::optional body =
        DecryptPacket(datagram.payload, headerSize, session->keys.receive, session->subject.nodeId);
    if(!body) return gForgeries.Count();

    ByteReader in(*body);
    if(const std::optional header = ExchangeHeader::Read(in)) {
        Exchanges().OnMessage(*session, datagram.source, packetHeader.counter, *header, in.Rest());
    }
}

class Receiver final : public Inet::UdpListener, public FabricTable::Delegate {
    void OnDatagram(const Inet::Datagram& datagram) override {
        ByteReader in(datagram.payload);
        const std::optional header = PacketHeader::Read(in);
        if(!header) return;
        // Groups go first, because their session number is a hash of a key and must not be looked
        // up among the sessions.
        if(header->isGroup) return ReceiveGroup(datagram.payload, *header);

        if(datagram.destination.IsMulticast()) return;
        if(header->sessionId == 0) return ReceiveUnsecured(datagram.source, *header, in);
        // The header's size is what the reader has consumed: 60 bytes with 52 left make a header
        // of 8.
        ReceiveSecure(datagram, *header, datagram.payload.size() - in.Rest().size());
    }

    void OnFabricRemoved(const FabricTable&, FabricIndex fabric) override {
        Sessions().CloseFabric(fabric);
        gGroups.Forget(fabric);
    }
};

} // namespace

CHIP_ERROR Open(uint16_t number) {
    // The fabric table and the endpoint are both given this object, so it has to outlive the call.
    static constinit Receiver receiver;
    CHIP_TRY(Fabrics().AddFabricDelegate(&receiver));
    return Inet::UdpEndPoints().Open(number, receiver, gEndPoint);
}

CHIP_ERROR Encode(Session& session, const ExchangeHeader& header, ByteSpan payload,
                  MutableByteSpan& packet) {
    // The counter is part of the nonce, so it must never come round.
    CHIP_TRY(
        Require(!session.IsGroup() && session.sendCounter != UINT32_MAX, Error::kIncorrectState));
    // The counter moves on before any later step can fail, so no two packets are encrypted with
    // the same one. If it was 7, the packet carries 7 and the session holds 8.
    PacketHeader packetHeader{.sessionId = session.peerId, .counter = session.sendCounter++};
    // Without a session number to go by, the peer recognizes the answer by the random number it
    // chose.
    if(!session.IsSecure()) packetHeader.destination = session.subject.nodeId;

    ByteWriter out(packet);
    packetHeader.Write(out);
    const size_t headerSize = out.Size();
    header.Write(out);
    out.PutBytes(payload);
    if(session.IsSecure()) {
        CHIP_TRY(EncryptPacket(out, headerSize, session.keys.send, session.localNodeId));
    }
    packet = out.Written();
    return out.Status();
}

void Send(const Session& session, ByteSpan packet) {
    static_cast<void>(gEndPoint->Send(session.address, packet));
}

void Acknowledge(Session& session, uint16_t exchangeId, bool asInitiator, uint32_t counter) {
    const ExchangeHeader header{
        .exchangeId = exchangeId,
        .fromInitiator = asInitiator,
        .acknowledged = counter,
        .opcode = kStandaloneAckOpcode,
    };
    // Room for the headers and the integrity check alone: 1232 - 1198 = 34 bytes, as the payload
    // is empty.
    std::array<uint8_t, kMaxPacketSize - kMaxPayloadSize> buffer;
    MutableByteSpan packet = buffer;
    if(!Failed(Encode(session, header, {}, packet))) Send(session, packet);
}

} // namespace chip::Port
