/// A message on the wire: a packet header in the clear, and then, encrypted unless the session is
/// unsecured, an exchange header, the payload and the integrity check.
#pragma once

#include <optional>

#include "platform/matter/core/bytes.h"
#include "platform/matter/core/ids.h"
#include "platform/matter/credentials/group_store.h"
#include "platform/matter/transport/message.h"

namespace chip {

struct PacketHeader {
    /// Fails for other versions of the format, for reserved values, and for the control messages
    /// of counter synchronisation, which this node does not take part in.
    static std::optional<PacketHeader> Read(ByteReader& in);

    /// For a unicast message: this node sends no others.
    void Write(ByteWriter& out) const;

    /// 0 in a unicast message means that it is unsecured.
    uint16_t sessionId = 0;
    bool isGroup = false;
    /// The counter and the addresses are obscured.
    bool isPrivate = false;
    uint32_t counter = 0;
    std::optional<NodeId> source = {};
    std::optional<NodeId> destination = {};
    std::optional<GroupId> group = {};
};

struct ExchangeHeader {
    static std::optional<ExchangeHeader> Read(ByteReader& in);
    void Write(ByteWriter& out) const;

    uint16_t exchangeId = 0;
    bool fromInitiator = false;
    /// The sender wants an acknowledgement.
    bool reliable = false;
    std::optional<uint32_t> acknowledged = {};
    Protocol protocol = Protocol::kSecureChannel;
    uint8_t opcode = 0;
};

/// Encrypts what `out` holds after its packet header, and appends the integrity check.
CHIP_ERROR EncryptPacket(ByteWriter& out, size_t headerSize, const Credentials::RawKey& key,
                         NodeId sender);

/// Decrypts a packet in place, and returns what follows its header if it is authentic. Otherwise
/// those bytes are lost.
std::optional<ByteSpan> DecryptPacket(MutableByteSpan packet, size_t headerSize,
                                      const Credentials::RawKey& key, NodeId sender);

/// Restores the header of a private group message in place. The wrong key yields nonsense.
CHIP_ERROR RevealHeader(MutableByteSpan packet, const Credentials::RawKey& key);

} // namespace chip
