#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/matter/credentials/fabric_table.h"
#include "platform/matter/dnssd/advertiser.h"
#include "platform/matter/secure_channel/pase.h"

namespace chip {

enum class CommissioningWindowAdvertisement : uint8_t {
    /// Every way in which the node can be found, which is DNS-SD alone.
    kAllSupported = 0,
};

/// The time in which the node lets in a commissioner that knows a passcode, one at a time. The
/// window closes when its time is up, when commissioning completes, and after too many failures.
class CommissioningWindowManager final : private SecureChannel::PaseResponder::Owner,
                                         private FabricTable::Delegate {
public:
    static constexpr std::chrono::seconds kMinTimeout{180};
    static constexpr std::chrono::seconds kMaxTimeout{900};
    static constexpr uint8_t kMaxFailures = 20;

    /// The administrator that has opened the window.
    struct Opener {
        /// Undefined once that fabric has been removed.
        FabricIndex fabric;
        VendorId vendor;
    };

    CHIP_ERROR Init();
    SecureChannel::PaseResponder& GetPaseResponder() { return mPase; }

    /// Opens the window for the device's own passcode. Both ways to open it give kBusy while it is
    /// open or the fail-safe is armed.
    CHIP_ERROR OpenBasicCommissioningWindow(std::chrono::seconds timeout,
                                            CommissioningWindowAdvertisement advertisement);

    /// Opens the window for a passcode that an administrator has chosen.
    CHIP_ERROR OpenEnhanced(std::chrono::seconds timeout, uint16_t discriminator,
                            const SecureChannel::PasscodeVerifier& verifier, Opener opener);

    /// A commissioner that is already in may go on until its fail-safe ends.
    void Close();

    /// Notes a failed attempt, if the window is open.
    void CountFailure();

    bool IsOpen() const { return mOpen; }
    const std::optional<Opener>& GetOpener() const { return mOpener; }

private:
    CHIP_ERROR Open(std::chrono::seconds timeout, Dnssd::CommissioningMode mode,
                    uint16_t discriminator, const SecureChannel::PasscodeVerifier& verifier);

    const SecureChannel::PasscodeVerifier* GetVerifier() override;
    void OnPaseEstablished() override;
    void OnPaseFailed() override { CountFailure(); }
    void OnFabricRemoved(const FabricTable& table, FabricIndex fabric) override;

    bool mOpen = false;
    uint8_t mFailures = 0;
    std::optional<Opener> mOpener;
    SecureChannel::PasscodeVerifier mVerifier;
    SecureChannel::PaseResponder mPase;
};

CommissioningWindowManager& CommissioningWindow();

} // namespace chip
