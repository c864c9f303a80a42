#pragma once

#include "platform/matter/transport/frame.h"
#include "platform/matter/transport/session.h"

/// The node's UDP port: turns datagrams into the messages of sessions, and back.
namespace chip::Port {

/// From now on authentic messages go to Exchanges(), and all else is dropped in silence.
CHIP_ERROR Open(uint16_t number);

/// Builds the session's next message in `packet`, and shrinks that to it. The message has the
/// counter that `session.sendCounter` held before.
CHIP_ERROR Encode(Session& session, const ExchangeHeader& header, ByteSpan payload,
                  MutableByteSpan& packet);

/// A packet that cannot be sent is just one more lost packet.
void Send(const Session& session, ByteSpan packet);

/// Sends a message that only acknowledges the one with this counter.
void Acknowledge(Session& session, uint16_t exchangeId, bool asInitiator, uint32_t counter);

} // namespace chip::Port
