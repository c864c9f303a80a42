#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/matter/credentials/group_store.h"
#include "platform/matter/inet/address.h"
#include "platform/matter/transport/replay_window.h"
#include "platform/matter/transport/subject.h"

namespace chip {

/// Names a session for as long as one likes: no later session has the same handle.
enum class SessionHandle : uint32_t {
    kNone = 0,
};

/// How soon a node answers, in milliseconds.
struct RetryIntervals {
    uint32_t idle = 0;
    uint32_t active = 0;
    /// For how long after a message the node counts as active.
    uint32_t activeThreshold = 0;
};

/// Those of a peer that names none, and this node's own.
inline constexpr RetryIntervals kDefaultIntervals = {500, 300, 4000};

/// What a handshake yields, in the order of its derivation. This node is always the responder.
struct SessionKeys {
    Credentials::RawKey receive = {};
    Credentials::RawKey send = {};
    Credentials::RawKey attestationChallenge = {};
};

/// The state shared with one peer. Keep the handle, never a pointer.
struct Session {
    bool IsSecure() const {
        return subject.authMode == AuthMode::kPase || subject.authMode == AuthMode::kCase;
    }
    bool IsGroup() const { return subject.authMode == AuthMode::kGroup; }

    SessionHandle handle = SessionHandle::kNone;
    /// A closed session lingers only to deliver its last answer.
    bool closed = false;
    uint16_t localId = 0;
    uint16_t peerId = 0;
    /// Before a handshake ends, `subject.nodeId` is the random number by which the peer goes.
    Subject subject = {};
    NodeId localNodeId = 0;
    Inet::PeerAddress address = {};
    RetryIntervals intervals = {};
    SessionKeys keys = {};
    uint32_t sendCounter = 0;
    ReplayWindow received = {};
    uint64_t lastHeard = 0;
};

/// The node's sessions. When the table is full, a new session displaces one of the fabric that has
/// most, so every fabric can count on kSessionsPerFabric of them; within the fabric, one of the
/// peer that has most, so no member can crowd out the others. Of those the quietest goes, unless
/// it is needed while another is not.
class SessionTable {
public:
    static constexpr size_t kSessionsPerFabric = 3;

    class Listener {
    public:
        /// The session is gone, and Find() no longer knows it.
        virtual void OnSessionClosed(SessionHandle session) = 0;

        /// Whether the session carries something that its peer would lose with it, such as a
        /// subscription.
        virtual bool IsNeeded(SessionHandle) const { return false; }

    protected:
        ~Listener() = default;

    private:
        friend class SessionTable;
        Listener* mNext = nullptr;
    };

    /// Listeners stay for the whole run.
    void AddListener(Listener& listener);

    /// Null if the session is closed.
    Session* Find(SessionHandle handle);

    /// The secure session, closed or not, that has this number on the wire.
    Session* FindByLocalId(uint16_t id);

    /// The session, new if need be, in which a stranger can begin a handshake.
    Session& Unsecured(NodeId initiator);

    /// A number for a handshake to offer: no session has it, and no other handshake was given it.
    uint16_t NewLocalId();

    /// Adds the secure session that a handshake has agreed on.
    void Add(const Session& session);

    /// If the session's own request is being handled, the answer to it is still delivered.
    void Close(SessionHandle handle);
    void CloseFabric(FabricIndex fabric);
    void ClosePase();

    /// Wipes the session if it is closed and no exchange needs it any longer.
    void ReleaseIfDone(Session& session);

private:
    /// One more for PASE, and one so that a fabric's new session need not displace another's.
    static constexpr size_t kSecureCount = kMaxFabrics * kSessionsPerFabric + 2;
    static constexpr size_t kUnsecuredCount = 4;

    Session& ChooseSecurePlace();
    bool IsNeeded(const Session& session) const;
    Session& Occupy(Session& place, const Session& session);

    std::array<Session, kSecureCount> mSecure = {};
    std::array<Session, kUnsecuredCount> mUnsecured = {};
    Listener* mListeners = nullptr;
    uint32_t mLastHandle = 0;
    uint16_t mLastLocalId = 0;
};

SessionTable& Sessions();

} // namespace chip
