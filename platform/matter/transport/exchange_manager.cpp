#include "platform/matter/transport/exchange_manager.h"

#include <algorithm>

#include "platform/matter/core/logging.h"
#include "platform/matter/system/clock.h"
#include "platform/matter/system/layer.h"
#include "platform/matter/transport/port.h"

namespace chip {
namespace {

bool IsStandaloneAck(const ExchangeHeader& header) {
    return header.protocol == Protocol::kSecureChannel && header.opcode == kStandaloneAckOpcode;
}

} // namespace

ExchangeManager& Exchanges() {
    static constinit ExchangeManager manager;
    return manager;
}

void ExchangeManager::SetHandler(Protocol protocol, ProtocolHandler& handler) {
    mHandlers[static_cast<size_t>(protocol)] = &handler;
}

Exchange* ExchangeManager::Open(SessionHandle handle) {
    Session* const session = Sessions().Find(handle);
    const auto available = std::ranges::count_if(mExchanges, [](const Exchange& exchange) {
        return !exchange.InUse() || exchange.IsEnded();
    });
    if(!session || available <= kReservedForPeers) return nullptr;
    const auto held = std::ranges::count_if(mExchanges, [session](const Exchange& exchange) {
        return IsHeldBy(exchange, session->subject.fabricIndex, true);
    });
    if(held >= kSharePerFabric) return nullptr;
    if(mLastId == 0) mLastId = Crypto::Random<uint16_t>();

    Exchange* const exchange = Vacate();
    exchange->Begin(*session, ++mLastId, true);
    return exchange;
}

void ExchangeManager::OnMessage(Session& session, const Inet::PeerAddress& from, uint32_t counter,
                                const ExchangeHeader& header, ByteSpan payload) {
    const auto acknowledge = [&] {
        if(!header.reliable) return;
        Port::Acknowledge(session, header.exchangeId, !header.fromInitiator, counter);
    };
    ReplayWindow received = session.received;
    using enum ReplayWindow::Rule;
    if(!received.Accept(counter, session.IsSecure() ? kUnicast : kUnencrypted))
        return acknowledge();

    // Only a fresh message shows where the peer is: anyone can repeat an old one from elsewhere.
    session.address = from;
    session.lastHeard = System::Now();

    Exchange* exchange = Find(session, header);
    ProtocolHandler* const handler = exchange ? nullptr : HandlerFor(session, header);
    if(handler) {
        exchange = Admit(session, header);
        // The message counts as lost, and its repetition will be taken as new.
        if(!exchange) return;
    }
    session.received = received;
    if(!exchange) return acknowledge();

    const bool delivered =
        header.acknowledged && exchange->TakeAcknowledgement(*header.acknowledged);
    if(IsStandaloneAck(header) || session.closed) {
        acknowledge();
        if(delivered && exchange->mDelegate) exchange->mDelegate->OnAcknowledged(*exchange);
        exchange->ReleaseIfDone();
        return;
    }
    exchange->Deliver(handler, header.reliable ? std::optional(counter) : std::nullopt,
                      {header.protocol, header.opcode, payload});
}

void ExchangeManager::OnGroupMessage(const Subject& sender, const ExchangeHeader& header,
                                     ByteSpan payload) {
    Session session{.subject = sender};
    ProtocolHandler* const handler = HandlerFor(session, header);
    if(!handler || header.protocol != Protocol::kInteractionModel) return;

    if(Exchange* const exchange = Admit(session, header)) {
        exchange->Deliver(handler, std::nullopt, {header.protocol, header.opcode, payload});
        Abort(session);
    }
}

void ExchangeManager::Abort(const Session& session) {
    for(Exchange& exchange : mExchanges) {
        if(exchange.mSession == &session && !exchange.mInCallback) exchange.Fail();
    }
}

bool ExchangeManager::Uses(const Session& session) const {
    return std::ranges::count(mExchanges, &session, &Exchange::mSession) != 0;
}

bool ExchangeManager::IsAwaiting(const Session& session) const {
    return std::ranges::any_of(mExchanges, [&](const Exchange& exchange) {
        return exchange.mSession == &session && exchange.mDelegate;
    });
}

void ExchangeManager::Reschedule() {
    uint64_t earliest = UINT64_MAX;
    for(const Exchange& exchange : mExchanges) {
        earliest = std::min(earliest, exchange.NextDeadline());
    }
    if(earliest == UINT64_MAX) return;

    const uint64_t now = System::Now();
    const auto delay = static_cast<uint32_t>(std::max(earliest, now) - now);
    LogFailure(LogModule::kExchangeManager, "Starting the retransmission timer",
               System::SystemLayer().StartTimer(
                   delay, System::Call<ExchangeManager, &ExchangeManager::OnTimer>, this));
}

Exchange* ExchangeManager::Find(const Session& session, const ExchangeHeader& header) {
    const auto found = std::ranges::find_if(mExchanges, [&](const Exchange& exchange) {
        return exchange.mSession == &session && exchange.mId == header.exchangeId &&
               exchange.mInitiator != header.fromInitiator;
    });
    return found == mExchanges.end() ? nullptr : &*found;
}

Exchange* ExchangeManager::Admit(Session& session, const ExchangeHeader& header) {
    // A stranger gets one exchange at a time, so strangers can never hold them all.
    if(session.subject.authMode == AuthMode::kNone) {
        if(IsAwaiting(session)) return nullptr;
        Abort(session);
    } else if(session.IsSecure()) {
        EnforceShare(session.subject.fabricIndex);
    }

    Exchange* const exchange = Vacate();
    if(exchange) exchange->Begin(session, header.exchangeId, false);
    return exchange;
}

bool ExchangeManager::IsHeldBy(const Exchange& exchange, FabricIndex fabric, bool initiator) {
    return exchange.mDelegate && exchange.mInitiator == initiator &&
           exchange.mSession->IsSecure() && exchange.GetSubject().fabricIndex == fabric;
}

void ExchangeManager::EnforceShare(FabricIndex fabric) {
    const auto isHeld = [fabric](const Exchange& exchange) {
        return IsHeldBy(exchange, fabric, false);
    };
    if(std::ranges::count_if(mExchanges, isHeld) < kSharePerFabric) return;

    // The one that would keep its place for longest.
    std::ranges::max_element(mExchanges, {}, [&](const Exchange& exchange) {
        return isHeld(exchange) ? exchange.mAnswerDeadline : 0;
    })->Fail();
}

Exchange* ExchangeManager::Vacate() {
    const auto unused = std::ranges::find(mExchanges, false, &Exchange::InUse);
    if(unused != mExchanges.end()) return &*unused;

    // Give up on the last answer that has been repeated most.
    const auto ended = std::ranges::max_element(mExchanges, {}, [](const Exchange& exchange) {
        return exchange.IsEnded() ? exchange.mTransmissions : 0;
    });
    if(!ended->IsEnded()) return nullptr;
    ended->Fail();
    return &*ended;
}

ProtocolHandler* ExchangeManager::HandlerFor(const Session& session,
                                             const ExchangeHeader& header) const {
    const auto index = static_cast<size_t>(header.protocol);
    const bool begins = header.fromInitiator && !IsStandaloneAck(header) && !session.closed;
    return begins && index < mHandlers.size() ? mHandlers[index] : nullptr;
}

void ExchangeManager::OnTimer() {
    for(Exchange& exchange : mExchanges) {
        if(exchange.NextDeadline() <= System::Now()) exchange.OnDeadline();
    }
    Reschedule();
}

} // namespace chip
