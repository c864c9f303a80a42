#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/matter/transport/exchange.h"

namespace chip {

/// Takes the first message of every exchange that a peer begins in one protocol.
class ProtocolHandler {
public:
    /// The exchange ends when this returns, unless it calls Await(). Only the secure channel's
    /// handler ever sees an unsecured session.
    virtual void OnRequest(Exchange& exchange, const Message& message) = 0;

protected:
    ~ProtocolHandler() = default;
};

/// Sorts incoming messages into exchanges, and keeps the time for them.
class ExchangeManager {
public:
    static constexpr size_t kMaxExchanges = 12;

    void SetHandler(Protocol protocol, ProtocolHandler& handler);

    /// Begins an exchange, which the caller must Await() or Close(). Null if the session is closed,
    /// or if the exchanges are in use for now.
    Exchange* Open(SessionHandle session);

private:
    std::array<Exchange, kMaxExchanges> mExchanges = {};
};

ExchangeManager& Exchanges();

} // namespace chip
