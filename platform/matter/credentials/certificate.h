#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/matter/core/ids.h"
#include "platform/matter/core/span.h"
#include "platform/matter/crypto/p256.h"

/// Operational certificates, in Matter's TLV form.
namespace chip::Credentials {

inline constexpr size_t kMaxCertificateSize = 400;

/// The CASE authenticated tags of a node: an identifier in the high half of each and a version in
/// the low half. Unused places are zero.
using Cats = std::array<uint32_t, 3>;

/// What a valid chain of certificates says of its holder.
struct NodeIdentity {
    FabricId fabricId = 0;
    NodeId nodeId = 0;
    Cats cats = {};
    Crypto::P256PublicKey publicKey = {};
};

/// The public key of a well-formed root certificate that is signed with that key.
std::optional<Crypto::P256PublicKey> VerifyRoot(ByteSpan root);

/// Checks a node's certificate up to a root that VerifyRoot has accepted. `icac` is empty if the
/// root signed `noc` itself. The node has no trusted time, so it does not check validity periods.
std::optional<NodeIdentity> VerifyChain(ByteSpan noc, ByteSpan icac, ByteSpan root);

} // namespace chip::Credentials
