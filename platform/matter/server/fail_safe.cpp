#include "platform/matter/server/fail_safe.h"

#include <algorithm>

#include "platform/matter/core/logging.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/device/platform_manager.h"
#include "platform/matter/server/clusters.h"
#include "platform/matter/server/commissioning_window_manager.h"
#include "platform/matter/system/clock.h"
#include "platform/matter/system/layer.h"
#include "platform/matter/transport/session.h"

namespace chip {
namespace {

using namespace DeviceLayer;

constexpr System::TimerCallback kOnTimeout = System::Call<FailSafe, &FailSafe::Expire>;

void Announce(DeviceEventType type, FabricIndex fabric) {
    LogFailure(LogModule::kServer, "Announcing the end of the fail-safe",
               PlatformMgr().PostEvent({.type = type, .fabricIndex = fabric}));
}

void StoreArmed(bool armed) {
    LogFailure(LogModule::kServer, "Storing the fail-safe flag",
               ConfigurationMgr().SetFailSafeArmed(armed));
}

} // namespace

FailSafe& GetFailSafe() {
    static FailSafe failSafe;
    return failSafe;
}

CHIP_ERROR FailSafe::Init() {
    bool wasArmed = false;
    if(!Failed(ConfigurationMgr().GetFailSafeArmed(wasArmed)) && wasArmed) {
        StoreArmed(false);
        Announce(DeviceEventType::kFailSafeTimerExpired, kUndefinedFabricIndex);
    }
    return Fabrics().AddFabricDelegate(this);
}

CHIP_ERROR FailSafe::Arm(FabricIndex fabric, uint16_t seconds) {
    const uint64_t now = System::Now();
    if(!mArmed) mLatestExpiry = now + kMaxCumulativeSeconds * 1000u;
    const uint64_t delay = std::min<uint64_t>(seconds * 1000u, std::max(mLatestExpiry, now) - now);
    CHIP_TRY(System::SystemLayer().StartTimer(static_cast<uint32_t>(delay), kOnTimeout, this));

    if(!mArmed) StoreArmed(true);
    mArmed = true;
    mFabric = fabric;
    return Error::kNone;
}

CHIP_ERROR FailSafe::Complete() {
    // After a power cut in between it is better to report nothing than a failure that was none.
    StoreArmed(false);
    if(const CHIP_ERROR error = Fabrics().Commit(); Failed(error)) {
        Expire();
        return error;
    }
    Disarm();
    CommissioningWindow().Close();
    Announce(DeviceEventType::kCommissioningComplete, mFabric);
    return Error::kNone;
}

void FailSafe::Expire() {
    if(!mArmed) return;
    LogProgress(LogModule::kServer, "The fail-safe has expired");
    Announce(DeviceEventType::kFailSafeTimerExpired, mFabric);

    if(mProgress.certified) Sessions().CloseFabric(mFabric);
    Disarm();
    Fabrics().Revert();
    StoreArmed(false);
    CommissioningWindow().CountFailure();
}

void FailSafe::OnFabricRemoved(const FabricTable&, FabricIndex fabric) {
    if(fabric == mFabric) Expire();
}

void FailSafe::Disarm() {
    mArmed = false;
    System::SystemLayer().CancelTimer(kOnTimeout, this);
    Sessions().ClosePase();

    if(!mProgress.root.empty()) app::Model().Changed(app::kTrustedRoots);
    mProgress.root = {};
    mProgress.request = Progress::Request::kNone;
    mProgress.keypair.Clear();
    mProgress.certified = false;
    static_cast<void>(app::Model().Store(app::kBreadcrumb, 0));
}

} // namespace chip
