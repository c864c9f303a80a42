#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/matter/transport/exchange.h"
#include "platform/matter/transport/frame.h"

namespace chip {

/// Sorts incoming messages into exchanges, and keeps the time for them.
class ExchangeManager {
public:
    static constexpr size_t kMaxExchanges = 12;

    void SetHandler(Protocol protocol, ProtocolHandler& handler);

    /// Begins an exchange, which the caller must Await() or Close(). Null if the session is closed,
    /// or if the exchanges, or the fabric's share of them, are in use for now.
    Exchange* Open(SessionHandle handle);

    // The rest is for this layer.

    /// Takes an authentic message, which may be a duplicate.
    void OnMessage(Session& session, const Inet::PeerAddress& from, uint32_t counter,
                   const ExchangeHeader& header, ByteSpan payload);
    void OnGroupMessage(const Subject& sender, const ExchangeHeader& header, ByteSpan payload);

    /// Fails the session's exchanges, but for one whose message is being handled.
    void Abort(const Session& session);

    bool Uses(const Session& session) const;
    bool IsAwaiting(const Session& session) const;

    /// Sets the timer for the earliest deadline of any exchange.
    void Reschedule();

private:
    /// Open() leaves these, so that the node's own reports cannot lock its peers out.
    static constexpr ptrdiff_t kReservedForPeers = 3;
    /// How many exchanges the nodes of one fabric can keep waiting for their next message: this
    /// many that they have begun, and as many that this node has.
    static constexpr ptrdiff_t kSharePerFabric = 4;

    Exchange* Find(const Session& session, const ExchangeHeader& header);
    Exchange* Admit(Session& session, const ExchangeHeader& header);
    static bool IsHeldBy(const Exchange& exchange, FabricIndex fabric, bool initiator);
    void EnforceShare(FabricIndex fabric);
    /// An exchange that is not in use, or null if all are waited on.
    Exchange* Vacate();
    ProtocolHandler* HandlerFor(const Session& session, const ExchangeHeader& header) const;
    void OnTimer();

    std::array<Exchange, kMaxExchanges> mExchanges = {};
    std::array<ProtocolHandler*, 2> mHandlers = {};
    uint16_t mLastId = 0;
};

ExchangeManager& Exchanges();

} // namespace chip
