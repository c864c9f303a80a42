/*
 * Finds the key of a group message by trial and tells whether the message is new. Receive() walks
 * from fabrics through their key mappings to keys, Try() reveals, decrypts and checks the packet
 * with one key, and IsFresh() consults the sender's replay window. The attempts share mCopy, which
 * each one fills anew, and the body that is returned lies in it.
 */
#include "platform/matter/transport/group_receiver.h"

#include <algorithm>

namespace chip {

using namespace Credentials;

std::optional<GroupReceiver::Received> GroupReceiver::Receive(ByteSpan packet,
                                                              const PacketHeader& header) {
    // The session number is only a hash of the key, and the group may be obscured: try all that
    // fit. A packet counts as forged only if no key opens it.
    bool undecryptable = false;
    for(const Fabric& fabric : Fabrics().All()) {
        const FabricGroups& groups = GroupData().Of(fabric.index);
        for(const KeyMapping& mapping : groups.keyMap) {
            const KeySet* const keySet = groups.FindKeySet(mapping.keySetId);
            if(!keySet ||
               std::ranges::count(groups.members, mapping.group, &Membership::group) == 0) {
                continue;
            }
            for(const GroupKey& key : keySet->keys) {
                if(key.sessionId != header.sessionId) continue;
                const std::optional received = Try(packet, header.isPrivate, key.key, fabric.index,
                                                   mapping.group, undecryptable);
                if(received) return received;
            }
        }
    }
    if(undecryptable) mForgeries.Count();
    return std::nullopt;
}

void GroupReceiver::Forget(FabricIndex fabric) {
    mSenders.RemoveIf([fabric](const Sender& sender) { return sender.fabric == fabric; });
}

std::optional<GroupReceiver::Received> GroupReceiver::Try(ByteSpan packet, bool isPrivate,
                                                          const RawKey& key, FabricIndex fabric,
                                                          GroupId group, bool& undecryptable) {
    MutableByteSpan copy = mCopy;
    // Each key needs a new copy, since revealing the header with a wrong key spoils the bytes. The
    // copy also shrinks to the packet's length, on which the header size below relies.
    if(Failed(CopySpanToMutableSpan(packet, copy))) return std::nullopt;
    if(isPrivate && Failed(RevealHeader(copy, key))) return std::nullopt;

    ByteReader in(copy);
    const std::optional header = PacketHeader::Read(in);
    if(!header || header->group != group) return std::nullopt;

    const NodeId node = *header->source;
    const std::optional body = DecryptPacket(copy, copy.size() - in.Rest().size(), key, node);
    undecryptable = undecryptable || !body;
    // Freshness comes after decryption, so a forged packet cannot move a sender's window.
    if(!body || !IsFresh(fabric, node, header->counter)) return std::nullopt;
    return Received{
        {.authMode = AuthMode::kGroup, .fabricIndex = fabric, .groupId = group, .nodeId = node},
        *body,
    };
}

bool GroupReceiver::IsFresh(FabricIndex fabric, NodeId node, uint32_t counter) {
    const auto find = [&](NodeId wanted) {
        return
            [=](const Sender& sender) { return sender.fabric == fabric && sender.node == wanted; };
    };
    const Sender* const known = std::ranges::find_if(mSenders, find(node));
    Sender sender = known != mSenders.end() ? *known : Sender{node, {}, fabric};
    if(!sender.received.Accept(counter, ReplayWindow::Rule::kGroup)) return false;

    // Taking the sender out and adding it last keeps the list in order of hearing. It also
    // precedes the count: a known sender among ten leaves nine, so nobody else is displaced.
    mSenders.RemoveIf(find(node));
    if(std::ranges::count(mSenders, fabric, &Sender::fabric) == ptrdiff_t{kSendersPerFabric}) {
        // The fabric's first entry is the one unheard for longest.
        mSenders.RemoveIf(find(std::ranges::find(mSenders, fabric, &Sender::fabric)->node));
    }
    return mSenders.Add(sender);
}

} // namespace chip
