/*
 * Keeps secure and unsecured sessions in two fixed arrays, where a handle of kNone marks a free
 * place. Occupy() fills a place in either array and gives it a new handle, a send counter and a
 * time. A secure session ends in two steps: Close() hides it from Find() and tells the listeners,
 * and ReleaseIfDone() wipes it once no exchange uses it. Whoever ends an exchange on a closed
 * session must therefore call ReleaseIfDone() for the place to become free.
 */
#include "platform/matter/transport/session.h"

#include <algorithm>
#include <tuple>

#include "platform/matter/system/clock.h"
#include "platform/matter/transport/exchange_manager.h"

namespace chip {
namespace {

/// Counters start low, at random, which leaves nearly their whole range to use.
constexpr uint32_t kFirstCounterMask = 0x0FFF'FFFF;

bool InUse(const Session& session) {
    return session.handle != SessionHandle::kNone;
}

// The mode counts as well, so PASE sessions form a crowd of their own.
bool SameFabric(const Session& a, const Session& b) {
    return a.subject.authMode == b.subject.authMode &&
           a.subject.fabricIndex == b.subject.fabricIndex;
}

bool SamePeer(const Session& a, const Session& b) {
    return SameFabric(a, b) && a.subject.nodeId == b.subject.nodeId;
}

} // namespace

SessionTable& Sessions() {
    static constinit SessionTable table;
    return table;
}

void SessionTable::AddListener(Listener& listener) {
    listener.mNext = mListeners;
    mListeners = &listener;
}

Session* SessionTable::Find(SessionHandle handle) {
    const auto session = std::ranges::find(mSecure, handle, &Session::handle);
    // Looking for kNone would match a free place, which InUse() rules out.
    return session != mSecure.end() && InUse(*session) && !session->closed ? &*session : nullptr;
}

Session* SessionTable::FindByLocalId(uint16_t id) {
    const auto session = std::ranges::find(mSecure, id, &Session::localId);
    return session != mSecure.end() && InUse(*session) ? &*session : nullptr;
}

Session& SessionTable::Unsecured(NodeId initiator) {
    for(Session& session : mUnsecured) {
        if(InUse(session) && session.subject.nodeId == initiator) return session;
    }

    // There are more places than handshakes, so no flood of strangers can displace one.
    const auto quietest = std::ranges::min_element(mUnsecured, {}, [](const Session& session) {
        // Free places have a time of 0 and are taken first; a session with an awaited message is
        // taken only if all are awaited.
        return Exchanges().IsAwaiting(session) ? UINT64_MAX : session.lastHeard;
    });
    Exchanges().Abort(*quietest);
    return Occupy(*quietest, {.subject = {.nodeId = initiator}, .intervals = kDefaultIntervals});
}

uint16_t SessionTable::NewLocalId() {
    // A random start keeps a peer's session from before a restart from naming a new one.
    if(mLastLocalId == 0) mLastLocalId = Crypto::Random<uint16_t>();
    // Zero is skipped when the number wraps, as it marks unsecured messages. Closed sessions still
    // hold their numbers until they are wiped.
    do {
        mLastLocalId++;
    } while(mLastLocalId == 0 || FindByLocalId(mLastLocalId));
    return mLastLocalId;
}

void SessionTable::Add(const Session& session) {
    Session& place = ChooseSecurePlace();
    // Does nothing for a free place or a closed session. In the latter case Abort() still has to
    // detach the exchanges before the place is overwritten.
    Close(place.handle);
    Exchanges().Abort(place);
    Occupy(place, session);
}

void SessionTable::Close(SessionHandle handle) {
    Session* const session = Find(handle);
    if(!session) return;

    // Set before the listeners run, so that Find() fails for them and a nested Close() of the same
    // handle returns at once.
    session->closed = true;
    Exchanges().Abort(*session);
    for(Listener* listener = mListeners; listener; listener = listener->mNext) {
        listener->OnSessionClosed(handle);
    }
    ReleaseIfDone(*session);
}

void SessionTable::CloseFabric(FabricIndex fabric) {
    for(const Session& session : mSecure) {
        if(session.subject.fabricIndex == fabric) Close(session.handle);
    }
}

void SessionTable::ClosePase() {
    for(const Session& session : mSecure) {
        if(session.subject.authMode == AuthMode::kPase) Close(session.handle);
    }
}

void SessionTable::ReleaseIfDone(Session& session) {
    if(!session.closed || Exchanges().Uses(session)) return;
    Crypto::ClearSecretData(MutableBytesOf(session.keys));
    session = {};
}

Session& SessionTable::ChooseSecurePlace() {
    for(Session& session : mSecure) {
        if(!InUse(session)) return session;
    }
    const auto worth = [this](const Session& session) {
        const auto crowd = [&](auto same) {
            return std::ranges::count_if(
                mSecure, [&](const Session& other) { return same(session, other); });
        };
        // The smallest tuple loses its place, and earlier fields decide first. Crowds are negated
        // so that the largest comes first: between fabrics with 4 and 3 sessions, -4 is below -3
        // and one of the four goes. Only then do need and the time last heard count.
        return std::tuple(!session.closed, -crowd(SameFabric), -crowd(SamePeer), IsNeeded(session),
                          session.lastHeard);
    };
    return *std::ranges::min_element(mSecure, {}, worth);
}

bool SessionTable::IsNeeded(const Session& session) const {
    for(const Listener* listener = mListeners; listener; listener = listener->mNext) {
        if(listener->IsNeeded(session.handle)) return true;
    }
    return false;
}

Session& SessionTable::Occupy(Session& place, const Session& session) {
    // Zero is kNone, so a wrapping counter goes on to 1.
    if(++mLastHandle == 0) mLastHandle++;
    place = session;
    // These fields are set after the copy, so whatever the caller put in them has no effect.
    place.handle = static_cast<SessionHandle>(mLastHandle);
    place.sendCounter = (Crypto::Random<uint32_t>() & kFirstCounterMask) + 1;
    place.lastHeard = System::Now();
    return place;
}

} // namespace chip
