#pragma once

#include <cstdint>

namespace chip {

/// Counts the packets that fail to decrypt. Anyone who sees a session's number on the network can
/// send such packets as fast as the network carries them, and a log line takes longer to go out
/// than a packet takes to arrive. So the count is logged at most once a second.
class ForgeryTally {
public:
    /// `kind` names the packets in the log line: "session", say.
    explicit constexpr ForgeryTally(const char* kind) : mKind(kind) {}

    /// Call it in the event loop, with the stack lock held.
    void Count();

private:
    /// Logs what has been counted, and keeps quiet for a second if there was anything to log.
    void Report();

    const char* mKind;
    uint32_t mUnreported = 0;
    bool mQuiet = false;
};

} // namespace chip
