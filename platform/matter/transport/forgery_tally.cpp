#include "platform/matter/transport/forgery_tally.h"

#include "platform/matter/core/logging.h"
#include "platform/matter/system/layer.h"

namespace chip {
namespace {

constexpr uint32_t kQuietMs = 1000;

} // namespace

void ForgeryTally::Count() {
    ++mUnreported;
    if(!mQuiet) Report();
}

void ForgeryTally::Report() {
    if(mUnreported == 0) {
        mQuiet = false;
        return;
    }
    LogProgress(LogModule::kSecureChannel, "Dropped %s packets that failed to decrypt: %lu", mKind,
                mUnreported);
    mUnreported = 0;
    // Without a timer the next packet is logged at once, which is still no worse than a line each.
    const CHIP_ERROR error = System::SystemLayer().StartTimer(
        kQuietMs, System::Call<ForgeryTally, &ForgeryTally::Report>, this);
    mQuiet = !Failed(error);
}

} // namespace chip
