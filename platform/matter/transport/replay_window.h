#pragma once

#include <cstdint>

namespace chip {

/// Remembers the highest message counter of a peer, and which of the 32 before it have been seen.
class ReplayWindow {
public:
    enum class Rule : uint8_t {
        /// Counters never wrap, and one from behind the window is a duplicate.
        kUnicast,
        /// Counters wrap, and one from behind the window is a duplicate.
        kGroup,
        /// One from behind the window means that the peer has restarted.
        kUnencrypted,
    };

    /// Notes the counter of an authentic message. Returns false if the message is a duplicate.
    bool Accept(uint32_t counter, Rule rule);

private:
    uint32_t mHighest = 0;
    /// Bit n stands for the counter n + 1 below the highest.
    uint32_t mSeen = 0;
    bool mStarted = false;
};

} // namespace chip
