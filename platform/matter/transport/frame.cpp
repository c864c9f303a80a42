#include "platform/matter/transport/frame.h"

#include <algorithm>

namespace chip {
namespace {

using Credentials::RawKey;

enum MessageFlag : uint8_t {
    kToNode = 0x01,
    kToGroup = 0x02,
    kHasSource = 0x04,
    kVersionMask = 0xF0,
};

enum SecurityFlag : uint8_t {
    kGroupSession = 0x01,
    kReservedSession = 0x02,
    kHasExtensions = 0x20,
    kControl = 0x40,
    kPrivate = 0x80,
};

enum ExchangeFlag : uint8_t {
    kInitiator = 0x01,
    kAcknowledges = 0x02,
    kReliable = 0x04,
    kHasSecuredExtensions = 0x08,
    kHasVendor = 0x10,
};

constexpr size_t kSecurityFlagsOffset = 3;
constexpr size_t kCounterOffset = 4;
constexpr size_t kCheckSize = 16;

/// In a group message: the counter, the source and the group.
constexpr size_t kObscuredSize = sizeof(uint32_t) + sizeof(NodeId) + sizeof(GroupId);

using Nonce = std::array<uint8_t, 13>;

/// The security flags and the counter, as the header has them, and then the sender.
Nonce NonceOf(ByteSpan header, NodeId sender) {
    Nonce nonce;
    ByteWriter(nonce)
        .PutBytes(header.subspan(kSecurityFlagsOffset, 1 + sizeof(uint32_t)))
        .Put<NodeId>(sender);
    return nonce;
}

Crypto::SymmetricKey Guarded(const RawKey& raw) {
    Crypto::SymmetricKey key;
    std::ranges::copy(raw, key.begin());
    return key;
}

void SkipExtensions(ByteReader& in) {
    in.Take(in.Read<uint16_t>());
}

} // namespace

std::optional<PacketHeader> PacketHeader::Read(ByteReader& in) {
    PacketHeader header;
    const auto flags = in.Read<uint8_t>();
    header.sessionId = in.Read<uint16_t>();
    const auto security = in.Read<uint8_t>();
    header.isGroup = security & kGroupSession;
    header.isPrivate = security & kPrivate;
    header.counter = in.Read<uint32_t>();
    if(flags & kHasSource) header.source = in.Read<NodeId>();
    if(flags & kToNode) header.destination = in.Read<NodeId>();
    if(flags & kToGroup) header.group = in.Read<GroupId>();
    if(security & kHasExtensions) SkipExtensions(in);

    const bool known = !(flags & kVersionMask) && !(security & (kReservedSession | kControl));
    const bool consistent = header.isGroup ? header.source && header.group && !header.destination
                                           : !header.group && !header.isPrivate;
    return in.Ok() && known && consistent ? std::optional(header) : std::nullopt;
}

void PacketHeader::Write(ByteWriter& out) const {
    out.Put<uint8_t>(destination ? kToNode : 0).Put<uint16_t>(sessionId);
    out.Put<uint8_t>(0).Put<uint32_t>(counter);
    if(destination) out.Put<NodeId>(*destination);
}

std::optional<ExchangeHeader> ExchangeHeader::Read(ByteReader& in) {
    ExchangeHeader header;
    const auto flags = in.Read<uint8_t>();
    header.fromInitiator = flags & kInitiator;
    header.reliable = flags & kReliable;
    header.opcode = in.Read<uint8_t>();
    header.exchangeId = in.Read<uint16_t>();
    const VendorId vendor = flags & kHasVendor ? in.Read<VendorId>() : 0;
    header.protocol = static_cast<Protocol>(uint32_t{vendor} << 16 | in.Read<uint16_t>());
    if(flags & kAcknowledges) header.acknowledged = in.Read<uint32_t>();
    if(flags & kHasSecuredExtensions) SkipExtensions(in);
    return in.Ok() ? std::optional(header) : std::nullopt;
}

void ExchangeHeader::Write(ByteWriter& out) const {
    const int flags = (fromInitiator ? kInitiator : 0) | (acknowledged ? kAcknowledges : 0) |
                      (reliable ? kReliable : 0);
    out.Put<uint8_t>(static_cast<uint8_t>(flags)).Put<uint8_t>(opcode).Put<uint16_t>(exchangeId);
    out.Put<uint16_t>(static_cast<uint16_t>(protocol));
    if(acknowledged) out.Put<uint32_t>(*acknowledged);
}

CHIP_ERROR EncryptPacket(ByteWriter& out, size_t headerSize, const RawKey& key, NodeId sender) {
    const MutableByteSpan packet = out.Written();
    const MutableByteSpan check = out.Reserve(kCheckSize);
    CHIP_TRY(out.Status());

    const ByteSpan header = packet.first(headerSize);
    const MutableByteSpan body = packet.subspan(headerSize);
    return Crypto::AES_CCM_encrypt(body, header, Guarded(key), NonceOf(header, sender), body,
                                   check);
}

std::optional<ByteSpan> DecryptPacket(MutableByteSpan packet, size_t headerSize, const RawKey& key,
                                      NodeId sender) {
    if(packet.size() <= headerSize + kCheckSize) return std::nullopt;

    const ByteSpan header = packet.first(headerSize);
    const MutableByteSpan body = packet.first(packet.size() - kCheckSize).subspan(headerSize);
    const CHIP_ERROR error = Crypto::AES_CCM_decrypt(body, header, packet.last(kCheckSize),
                                                     Guarded(key), NonceOf(header, sender), body);
    return Failed(error) ? std::nullopt : std::optional<ByteSpan>(body);
}

CHIP_ERROR RevealHeader(MutableByteSpan packet, const RawKey& key) {
    CHIP_TRY(
        Require(packet.size() >= kCounterOffset + kObscuredSize + kCheckSize, Error::kMalformed));
    Crypto::SymmetricKey privacyKey;
    CHIP_TRY(Crypto::HKDF_sha::HKDF_SHA256(key, {}, AsBytes("PrivacyKey"), privacyKey));

    Nonce nonce;
    const auto sessionId = ByteReader(packet.subspan(1)).Read<uint16_t>();
    ByteWriter(nonce).PutBigEndian<uint16_t>(sessionId).PutBytes(
        packet.last(nonce.size() - sizeof(sessionId)));

    // The cipher is CCM's counter mode alone, which is its own inverse.
    const MutableByteSpan obscured = packet.subspan(kCounterOffset, kObscuredSize);
    std::array<uint8_t, kCheckSize> unusedCheck;
    return Crypto::AES_CCM_encrypt(obscured, {}, privacyKey, nonce, obscured, unusedCheck);
}

} // namespace chip
