#include "platform/matter/server/commissioning_window_manager.h"

#include "platform/matter/core/logging.h"
#include "platform/matter/device/identity.h"
#include "platform/matter/server/clusters.h"
#include "platform/matter/server/fail_safe.h"
#include "platform/matter/system/layer.h"

namespace chip {
namespace {

using SecureChannel::PasscodeVerifier;

constexpr System::TimerCallback kOnTimeout =
    System::Call<CommissioningWindowManager, &CommissioningWindowManager::Close>;

CHIP_ERROR LoadOwnVerifier(PasscodeVerifier& own) {
    DeviceLayer::CommissionableDataProvider& provider =
        *DeviceLayer::GetCommissionableDataProvider();
    Crypto::Secret<Crypto::kSpake2pVerifierSize> verifierBuffer;
    std::array<uint8_t, Crypto::kMaxPbkdfSaltSize> saltBuffer;
    MutableByteSpan verifier = verifierBuffer;
    MutableByteSpan salt = saltBuffer;
    size_t verifierSize = 0;
    uint32_t iterations = 0;

    CHIP_TRY(provider.GetSpake2pVerifier(verifier, verifierSize));
    CHIP_TRY(provider.GetSpake2pSalt(salt));
    CHIP_TRY(provider.GetSpake2pIterationCount(iterations));
    return own.Assign(verifier, salt, iterations);
}

} // namespace

CommissioningWindowManager& CommissioningWindow() {
    static CommissioningWindowManager manager;
    return manager;
}

CHIP_ERROR CommissioningWindowManager::Init() {
    mPase.SetOwner(*this);
    return Fabrics().AddFabricDelegate(this);
}

CHIP_ERROR CommissioningWindowManager::OpenBasicCommissioningWindow(
    std::chrono::seconds timeout, CommissioningWindowAdvertisement) {
    PasscodeVerifier verifier;
    uint16_t discriminator = 0;
    CHIP_TRY(LoadOwnVerifier(verifier));
    CHIP_TRY(DeviceLayer::GetCommissionableDataProvider()->GetSetupDiscriminator(discriminator));
    return Open(timeout, Dnssd::CommissioningMode::kBasic, discriminator, verifier);
}

CHIP_ERROR CommissioningWindowManager::OpenEnhanced(std::chrono::seconds timeout,
                                                    uint16_t discriminator,
                                                    const PasscodeVerifier& verifier,
                                                    Opener opener) {
    CHIP_TRY(Open(timeout, Dnssd::CommissioningMode::kEnhanced, discriminator, verifier));
    mOpener = opener;
    app::ReportWindowChanged();
    return Error::kNone;
}

CHIP_ERROR CommissioningWindowManager::Open(std::chrono::seconds timeout,
                                            Dnssd::CommissioningMode mode, uint16_t discriminator,
                                            const PasscodeVerifier& verifier) {
    CHIP_TRY(Require(!mOpen && !GetFailSafe().IsArmed(), Error::kBusy));
    CHIP_TRY(Require(timeout >= kMinTimeout && timeout <= kMaxTimeout, Error::kInvalidArgument));
    const auto delay = static_cast<uint32_t>(std::chrono::milliseconds(timeout).count());
    CHIP_TRY(System::SystemLayer().StartTimer(delay, kOnTimeout, this));

    mOpen = true;
    mFailures = 0;
    mVerifier = verifier;
    Dnssd::SetCommissioningMode(mode, discriminator);
    LogProgress(LogModule::kServer, "The commissioning window is open");
    return Error::kNone;
}

void CommissioningWindowManager::Close() {
    if(!mOpen) return;
    mOpen = false;
    System::SystemLayer().CancelTimer(kOnTimeout, this);
    mPase.Cancel();
    mVerifier = {};
    Dnssd::SetCommissioningMode(Dnssd::CommissioningMode::kClosed);
    LogProgress(LogModule::kServer, "The commissioning window is closed");

    if(mOpener) app::ReportWindowChanged();
    mOpener.reset();
}

void CommissioningWindowManager::CountFailure() {
    if(mOpen && ++mFailures == kMaxFailures) Close();
}

// While the window is open, only the commissioner that it has let in can arm the fail-safe.
const PasscodeVerifier* CommissioningWindowManager::GetVerifier() {
    return mOpen && !GetFailSafe().IsArmed() ? &mVerifier : nullptr;
}

void CommissioningWindowManager::OnPaseEstablished() {
    // A PASE session may do anything, so it must not exist without a time limit.
    if(Failed(GetFailSafe().Arm(kUndefinedFabricIndex, FailSafe::kUsualSeconds))) {
        Sessions().ClosePase();
    }
}

void CommissioningWindowManager::OnFabricRemoved(const FabricTable&, FabricIndex fabric) {
    if(!mOpener || mOpener->fabric != fabric) return;
    mOpener->fabric = kUndefinedFabricIndex;
    app::ReportWindowChanged();
}

} // namespace chip
