#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/matter/core/error.h"
#include "platform/matter/transport/message.h"
#include "platform/matter/transport/session.h"

namespace chip {

class Exchange;

/// Waits for the peer's next message in an exchange. Each Await() ends in exactly one call of
/// OnMessage or OnFailure, unless the delegate calls Close() first.
class ExchangeDelegate {
public:
    /// The exchange ends when this returns, unless it calls Await() again.
    virtual void OnMessage(Exchange& exchange, const Message& message) = 0;

    /// The peer did not acknowledge or did not answer, or the session has closed. The exchange has
    /// ended, and is passed only to tell it from others.
    virtual void OnFailure(Exchange& exchange) = 0;

    /// The peer has the last message, and has not answered yet. If it is not meant to, Close().
    virtual void OnAcknowledged(Exchange&) {}

protected:
    ~ExchangeDelegate() = default;
};

/// Takes the first message of every exchange that a peer begins in one protocol.
class ProtocolHandler {
public:
    /// The exchange ends when this returns, unless it calls Await(). Only the secure channel's
    /// handler ever sees an unsecured session.
    virtual void OnRequest(Exchange& exchange, const Message& message) = 0;

protected:
    ~ProtocolHandler() = default;
};

/// One conversation in a session. It lasts only while somebody waits on it, so it cannot leak: keep
/// a pointer to it from Await() until the delegate is called, and no longer. The last message is
/// still retransmitted after the end.
class Exchange {
public:
    /// The time that a peer may take to work out an ordinary answer.
    static constexpr uint32_t kUsualProcessingMs = 2000;

    /// Sends a copy of up to kMaxPayloadSize bytes, and repeats it until the peer acknowledges it.
    /// Fails in the exchange of a group message, which is never answered.
    CHIP_ERROR Send(Protocol protocol, uint8_t opcode, ByteSpan payload);

    /// Waits for the peer's next message, for `processingMs` beyond the time that retransmissions
    /// both ways can take.
    void Await(ExchangeDelegate& delegate, uint32_t processingMs = kUsualProcessingMs);

    /// Stops waiting; the delegate is not called. Also ends an exchange that was never awaited.
    void Close();

    /// Acknowledges the message in hand now rather than with the answer: for use before slow work.
    void Acknowledge();

    Session& GetSession() const { return *mSession; }
    const Subject& GetSubject() const { return mSession->subject; }

private:
    friend class ExchangeManager;

    bool InUse() const { return mSession != nullptr; }
    /// Nobody waits on it, or is at work on it.
    bool IsEnded() const { return InUse() && !mDelegate && !mOpening && !mInCallback; }

    void Begin(Session& session, uint16_t id, bool initiator);
    /// To `handler` if the message is the first, and otherwise to the delegate, if there is one.
    void Deliver(ProtocolHandler* handler, std::optional<uint32_t> reliableCounter,
                 const Message& message);
    bool TakeAcknowledgement(uint32_t counter);
    uint64_t NextDeadline() const;
    void OnDeadline();
    void Transmit();
    void Fail();
    void ReleaseIfDone();

    Session* mSession = nullptr;
    ExchangeDelegate* mDelegate = nullptr;
    uint16_t mId = 0;
    bool mInitiator = false;
    /// From ExchangeManager::Open() until Await() or Close().
    bool mOpening = false;
    bool mInCallback = false;
    /// The counter of the peer's last reliable message, which every answer acknowledges.
    std::optional<uint32_t> mPeerCounter;
    bool mAckOwed = false;
    uint64_t mAnswerDeadline = 0;

    /// The message that the peer has yet to acknowledge, if `mPacketSize` is not zero.
    uint32_t mPacketCounter = 0;
    uint8_t mTransmissions = 0;
    uint64_t mRetransmitTime = 0;
    size_t mPacketSize = 0;
    std::array<uint8_t, kMaxPacketSize> mPacket = {};
};

} // namespace chip
