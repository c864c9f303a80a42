#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/matter/core/Ids.h"
#include "platform/matter/core/Span.h"

/// Operational certificates, in Matter's TLV form.
namespace chip::Credentials {

inline constexpr size_t kMaxCertificateSize = 400;

/// A point on P-256, uncompressed.
using PublicKey = std::array<uint8_t, 65>;

/// The CASE authenticated tags of a node: an identifier in the high half of each and a version in
/// the low half. Unused places are zero.
using Cats = std::array<uint32_t, 3>;

constexpr bool IsOperationalNodeId(NodeId id) {
    return id != 0 && id <= 0xFFFF'FFEF'FFFF'FFFF;
}

/// Whether a subject of an access rule stands for a CASE authenticated tag, with a valid version.
constexpr bool IsCatSubject(NodeId id) {
    return id >> 32 == 0xFFFF'FFFD && (id & 0xFFFF) != 0;
}

/// What a valid chain of certificates says of its holder.
struct NodeIdentity {
    FabricId fabricId = 0;
    NodeId nodeId = 0;
    Cats cats = {};
    PublicKey publicKey = {};
};

/// The public key of a well-formed root certificate that is signed with that key.
std::optional<PublicKey> VerifyRoot(ByteSpan root);

/// Checks a node's certificate up to a root that VerifyRoot has accepted. `icac` is empty if the
/// root signed `noc` itself. The node has no trusted time, so it does not check validity periods.
std::optional<NodeIdentity> VerifyChain(ByteSpan noc, ByteSpan icac, ByteSpan root);

} // namespace chip::Credentials
