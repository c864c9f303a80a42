#pragma once

#include <optional>

#include "platform/matter/core/logging.h"
#include "platform/matter/crypto/primitives.h"
#include "platform/matter/tlv/writer.h"
#include "platform/matter/transport/exchange.h"

/// The protocol that sets sessions up and closes them. This node is only ever the responder.
namespace chip::SecureChannel {

enum class Opcode : uint8_t {
    kPbkdfParamRequest = 0x20,
    kPbkdfParamResponse = 0x21,
    kPake1 = 0x22,
    kPake2 = 0x23,
    kPake3 = 0x24,
    kSigma1 = 0x30,
    kSigma2 = 0x31,
    kSigma3 = 0x32,
    kStatusReport = 0x40,
};

enum class StatusCode : uint16_t {
    kEstablished = 0,
    kNoSharedTrustRoots = 1,
    kInvalidParameter = 2,
    kCloseSession = 3,
    kBusy = 4,
};

inline constexpr size_t kRandomSize = 32;

bool Is(const Message& message, Opcode opcode);

/// The code of a status report of this protocol; nothing for any other message.
std::optional<StatusCode> ReadStatus(const Message& message);
void SendStatus(Exchange& exchange, StatusCode code);

/// The bytes of an octet string that has exactly this size.
std::optional<ByteSpan> BytesOfSize(TLV::Element element, size_t size);

/// What PASE and CASE have in common. Each object is one handshake at a time.
class Handshake : public ExchangeDelegate {
public:
    bool IsUnderWay() const { return mExchange != nullptr; }

    /// Whether it is under way with an initiator at that address, on any of its ports.
    bool IsUnderWayWith(const Inet::PeerAddress& initiator) const;

protected:
    ~Handshake() = default;

    /// Takes the initiator's number for the session and its session parameters, chooses the local
    /// number, and starts the transcript.
    CHIP_ERROR Begin(Exchange& exchange, TLV::Element peerId, TLV::Element parameters);

    /// The node's own session parameters.
    static void PutParameters(TLV::Writer& out, TLV::Tag tag);

    /// Sends a message, and waits for an answer that takes the initiator some work.
    CHIP_ERROR Reply(Exchange& exchange, Opcode opcode, const TLV::Writer& payload);

    CHIP_ERROR HashTranscript(Crypto::Sha256Digest& hash) const;

    /// Derives the keys, adds the session and tells the initiator and the firmware.
    CHIP_ERROR Establish(Exchange& exchange, ByteSpan secret, ByteSpan salt, const Subject& peer,
                         NodeId localNodeId);

    /// Tells the initiator why `message` ends the handshake, unless it gave up itself.
    static void Refuse(Exchange& exchange, const Message& message, CHIP_ERROR reason);

    /// The exchange, while the handshake waits on it.
    Exchange* mExchange = nullptr;
    Crypto::Hash_SHA256_stream mTranscript;
    uint16_t mLocalId = 0;
    uint16_t mPeerId = 0;
};

} // namespace chip::SecureChannel
