#include "platform/matter/transport/exchange.h"

#include <algorithm>
#include <utility>

#include "platform/matter/core/logging.h"
#include "platform/matter/system/clock.h"
#include "platform/matter/transport/exchange_manager.h"
#include "platform/matter/transport/port.h"

namespace chip {
namespace {

/// The wait after each transmission, in hundredths of the peer's interval: a margin of a tenth,
/// and from the third on 1.6 times as long as before.
constexpr std::array<uint32_t, 5> kBackoff = {110, 110, 176, 282, 451};

/// All of those waits together, each with the most jitter, in the peer's intervals.
constexpr uint32_t kDeliveryIntervals = 15;

/// A stranger chooses its own intervals, but cannot hold up a handshake for longer than this.
constexpr uint64_t kMaxHandshakeWaitMs = 60'000;

uint64_t PeerInterval(const Session& session) {
    const bool active = System::Now() - session.lastHeard < session.intervals.activeThreshold;
    return active ? session.intervals.active : session.intervals.idle;
}

} // namespace

CHIP_ERROR Exchange::Send(Protocol protocol, uint8_t opcode, ByteSpan payload) {
    CHIP_TRY(Require(payload.size() <= kMaxPayloadSize, Error::kMessageTooLong));
    const ExchangeHeader header{
        .exchangeId = mId,
        .fromInitiator = mInitiator,
        .reliable = true,
        .acknowledged = mPeerCounter,
        .protocol = protocol,
        .opcode = opcode,
    };
    MutableByteSpan packet = mPacket;
    mPacketSize = 0;
    mPacketCounter = mSession->sendCounter;
    CHIP_TRY(Port::Encode(*mSession, header, payload, packet));

    mPacketSize = packet.size();
    mAckOwed = false;
    mTransmissions = 0;
    Transmit();
    Exchanges().Reschedule();
    return Error::kNone;
}

void Exchange::Await(ExchangeDelegate& delegate, uint32_t processingMs) {
    const uint64_t wait =
        (PeerInterval(*mSession) + kDefaultIntervals.idle) * kDeliveryIntervals + processingMs;
    mAnswerDeadline =
        System::Now() + (mSession->IsSecure() ? wait : std::min(wait, kMaxHandshakeWaitMs));
    mDelegate = &delegate;
    mOpening = false;
    Exchanges().Reschedule();
}

void Exchange::Close() {
    mDelegate = nullptr;
    mOpening = false;
    ReleaseIfDone();
}

void Exchange::Acknowledge() {
    if(std::exchange(mAckOwed, false)) Port::Acknowledge(*mSession, mId, mInitiator, *mPeerCounter);
}

void Exchange::Begin(Session& session, uint16_t id, bool initiator) {
    mSession = &session;
    mId = id;
    mInitiator = mOpening = initiator;
    mPeerCounter.reset();
}

void Exchange::Deliver(ProtocolHandler* handler, std::optional<uint32_t> reliableCounter,
                       const Message& message) {
    if(reliableCounter) mPeerCounter = reliableCounter;
    mAckOwed = reliableCounter.has_value();

    mInCallback = true;
    if(handler) {
        handler->OnRequest(*this, message);
    } else if(ExchangeDelegate* const delegate = std::exchange(mDelegate, nullptr)) {
        delegate->OnMessage(*this, message);
    }
    // Handlers answer at once or much later, so nothing is gained by holding this back.
    Acknowledge();
    mInCallback = false;
    ReleaseIfDone();
}

bool Exchange::TakeAcknowledgement(uint32_t counter) {
    if(mPacketSize == 0 || counter != mPacketCounter) return false;
    mPacketSize = 0;
    return true;
}

uint64_t Exchange::NextDeadline() const {
    return std::min(mDelegate ? mAnswerDeadline : UINT64_MAX,
                    mPacketSize != 0 ? mRetransmitTime : UINT64_MAX);
}

void Exchange::OnDeadline() {
    const bool overdue = mDelegate && mAnswerDeadline <= System::Now();
    if(!overdue && mTransmissions < kBackoff.size()) return Transmit();

    if(mDelegate) LogDetail(LogModule::kExchangeManager, "No answer in exchange %u", mId);
    Fail();
}

void Exchange::Transmit() {
    Port::Send(*mSession, std::span(mPacket).first(mPacketSize));
    const uint64_t wait = PeerInterval(*mSession) * kBackoff[mTransmissions++] / 100;
    const uint64_t jitterUpToAQuarter = wait * Crypto::Random<uint8_t>() / 1024;
    mRetransmitTime = System::Now() + wait + jitterUpToAQuarter;
}

void Exchange::Fail() {
    mPacketSize = 0;
    if(ExchangeDelegate* const delegate = std::exchange(mDelegate, nullptr)) {
        mInCallback = true;
        delegate->OnFailure(*this);
        mInCallback = false;
    }
    ReleaseIfDone();
}

void Exchange::ReleaseIfDone() {
    if(IsEnded() && mPacketSize == 0) Sessions().ReleaseIfDone(*std::exchange(mSession, nullptr));
}

} // namespace chip
