#include "platform/matter/transport/replay_window.h"

namespace chip {
namespace {

constexpr uint32_t kWindowSize = 32;

} // namespace

bool ReplayWindow::Accept(uint32_t counter, Rule rule) {
    const uint32_t ahead = counter - mHighest;
    const uint32_t behind = mHighest - counter;
    const bool isNewer = rule == Rule::kUnicast ? counter > mHighest : ahead < behind;

    if(!mStarted || (rule == Rule::kUnencrypted && !isNewer && behind > kWindowSize)) {
        // A group's key is older than this window, so what came before may have been heard before.
        mSeen = rule == Rule::kGroup ? UINT32_MAX : 0;
        mHighest = counter;
        mStarted = true;
        return true;
    }
    if(isNewer) {
        mSeen = ahead > kWindowSize ? 0 : (mSeen << 1 | 1) << (ahead - 1);
        mHighest = counter;
        return true;
    }
    if(behind == 0 || behind > kWindowSize) return false;

    const uint32_t bit = uint32_t{1} << (behind - 1);
    const bool fresh = (mSeen & bit) == 0;
    mSeen |= bit;
    return fresh;
}

} // namespace chip
