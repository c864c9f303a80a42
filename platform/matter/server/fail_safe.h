#pragma once

#include <cstdint>

#include "platform/matter/credentials/fabric_table.h"

namespace chip {

/// A commissioner's changes are provisional while the fail-safe is armed. Unless it completes them
/// in time, they are all undone.
class FailSafe final : private FabricTable::Delegate {
public:
    /// What a new PASE session is given, and what commissioners are advised to ask for.
    static constexpr uint16_t kUsualSeconds = 60;
    /// No extension goes beyond this, counted from the first arming.
    static constexpr uint16_t kMaxCumulativeSeconds = 900;

    /// What the commissioner has set up on the way to a new certificate.
    struct Progress {
        enum class Request : uint8_t {
            kNone,
            kForNewFabric,
            kForUpdate
        };

        Fabric::Certificate root;
        Crypto::P256PublicKey rootKey = {};
        /// The purpose of the last signing request, whose key `keypair` is.
        Request request = Request::kNone;
        Crypto::P256Keypair keypair;
        /// A fabric has been added or updated. That can happen once while the fail-safe is armed.
        bool certified = false;
    };

    /// Reports a fail-safe that a power cut has ended. The fabric table undoes its work by itself.
    CHIP_ERROR Init();

    bool IsArmed() const { return mArmed; }
    bool IsArmedBy(FabricIndex fabric) const { return mArmed && mFabric == fabric; }

    /// Hands it to the fabric that the commissioner has just added. Over PASE it had none before.
    void SetFabric(FabricIndex fabric) { mFabric = fabric; }

    Progress& GetProgress() { return mProgress; }

    /// Arms it, or sets a new time for it.
    CHIP_ERROR Arm(FabricIndex fabric, uint16_t seconds);

    /// Makes the changes last. If that fails, they are undone.
    CHIP_ERROR Complete();

    /// Undoes the changes now. Does nothing unless it is armed.
    void Expire();

private:
    void OnFabricRemoved(const FabricTable& table, FabricIndex fabric) override;
    void Disarm();

    bool mArmed = false;
    FabricIndex mFabric = kUndefinedFabricIndex;
    uint64_t mLatestExpiry = 0;
    Progress mProgress;
};

FailSafe& GetFailSafe();

} // namespace chip
