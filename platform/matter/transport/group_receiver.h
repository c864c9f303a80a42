#pragma once

#include <array>
#include <optional>

#include "platform/matter/core/bounded_list.h"
#include "platform/matter/transport/forgery_tally.h"
#include "platform/matter/transport/frame.h"
#include "platform/matter/transport/replay_window.h"
#include "platform/matter/transport/subject.h"

namespace chip {

/// Finds the key of a group message, and turns away those that it has seen before.
class GroupReceiver {
public:
    struct Received {
        Subject sender;
        /// The exchange header and the payload, valid until the next call.
        ByteSpan body;
    };

    /// Yields a message that is authentic, fresh, and for a group that an endpoint belongs to.
    std::optional<Received> Receive(ByteSpan packet, const PacketHeader& header);

    /// Drops the counters of a removed fabric, whose index a later one may get.
    void Forget(FabricIndex fabric);

private:
    /// Each fabric has its own share, so that none can make the node forget another's senders.
    static constexpr size_t kSendersPerFabric = 10;

    struct Sender {
        NodeId node = 0;
        ReplayWindow received;
        FabricIndex fabric = kUndefinedFabricIndex;
    };

    /// Sets `undecryptable` if the key was tried and failed.
    std::optional<Received> Try(ByteSpan packet, bool isPrivate, const Credentials::RawKey& key,
                                FabricIndex fabric, GroupId group, bool& undecryptable);
    bool IsFresh(FabricIndex fabric, NodeId node, uint32_t counter);

    /// The one that was heard last comes last.
    BoundedList<Sender, kMaxFabrics * kSendersPerFabric> mSenders;
    std::array<uint8_t, kMaxPacketSize> mCopy = {};
    ForgeryTally mForgeries{"group"};
};

} // namespace chip
