#pragma once

#include <cstdint>

#include "platform/matter/core/ids.h"
#include "platform/matter/credentials/certificate.h"

namespace chip {

/// How a peer has proved who it is. The values are those of an access rule.
enum class AuthMode : uint8_t {
    /// Not at all: such messages reach only the handshakes.
    kNone = 0,
    kPase = 1,
    kCase = 2,
    kGroup = 3,
};

/// Who is at the other end of a session.
struct Subject {
    AuthMode authMode = AuthMode::kNone;
    /// A PASE session has no fabric until it adds one.
    FabricIndex fabricIndex = kUndefinedFabricIndex;
    /// The group that a group message was sent to.
    GroupId groupId = 0;
    /// The peer of a CASE session, or the sender of a group message.
    NodeId nodeId = 0;
    Credentials::Cats cats = {};
};

} // namespace chip
