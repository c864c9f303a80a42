/*
 * Lets an administrator open the commissioning window for a further commissioner, or revoke it.
 * Invoke passes each command to OpenWindow or Revoke, which act on the shared window and
 * fail-safe. No state is kept here: Read derives its answers from the window's current opener, and
 * ReportWindowChanged marks the attributes as changed.
 */
#include "platform/matter/server/clusters.h"
#include "platform/matter/server/commissioning_window_manager.h"
#include "platform/matter/server/fail_safe.h"

namespace chip::app {
namespace {

using TLV::kAnonymous;

enum : AttributeId {
    kWindowStatus = 0x0000,
    kAdminFabricIndex = 0x0001,
    kAdminVendorId = 0x0002,
};

enum : CommandId {
    kOpenCommissioningWindow = 0x00,
    kRevokeCommissioning = 0x02,
};

// Codes of this cluster, sent through call.Fail; the general codes are returned as a plain Status.
enum Refusal : uint8_t {
    kBusy = 2,
    kPakeParameterError = 3,
    kWindowNotOpen = 4,
};

enum WindowStatus : uint8_t {
    kNotOpen = 0,
    kEnhancedOpen = 1,
};

// The largest 12-bit number, 4095; 4096 is refused as an invalid command.
constexpr uint16_t kMaxDiscriminator = 0xFFF;

Status OpenWindow(Invocation& call) {
    const std::optional timeout = call.fields[0].Unsigned<uint16_t>();
    const std::optional point = call.fields[1].Bytes();
    const std::optional discriminator = call.fields[2].Unsigned<uint16_t>();
    const std::optional iterations = call.fields[3].Unsigned<uint32_t>();
    const std::optional salt = call.fields[4].Bytes();
    // Only presence, type and the discriminator are checked here. The limits of the salt and
    // iterations are left to Assign, so 999 iterations give kPakeParameterError instead.
    if(!timeout || !point || !discriminator || !iterations || !salt ||
       *discriminator > kMaxDiscriminator) {
        return Status::kInvalidCommand;
    }
    // Only a commissioner in the middle of its work has no fabric.
    const Fabric* const fabric = Fabrics().Find(call.subject.fabricIndex);
    if(!fabric) return call.Fail(kBusy);

    SecureChannel::PasscodeVerifier verifier;
    if(Failed(verifier.Assign(*point, *salt, *iterations))) return call.Fail(kPakeParameterError);

    const CHIP_ERROR error =
        CommissioningWindow().OpenEnhanced(std::chrono::seconds(*timeout), *discriminator, verifier,
                                           {fabric->index, fabric->vendorId});
    if(error == Error::kBusy) return call.Fail(kBusy);
    if(error == Error::kInvalidArgument) return Status::kInvalidCommand;
    return Failed(error) ? Status::kFailure : Status::kSuccess;
}

Status Revoke(Invocation& call) {
    // Has to be read before Close, after which the answer would be lost.
    const bool wasOpen = CommissioningWindow().IsOpen();
    CommissioningWindow().Close();
    // Runs even if no window was open, so commissioning under way ends although the reply is
    // kWindowNotOpen.
    GetFailSafe().Expire();
    return wasOpen ? Status::kSuccess : call.Fail(kWindowNotOpen);
}

class AdministratorCommissioningServer final : public Cluster {
public:
    constexpr AdministratorCommissioningServer()
        : Cluster(kRootEndpointId, kAdministratorCommissioningId) {}

private:
    // The attributes tell only of a window that was opened through this cluster.
    Status Read(const ReadRequest& request, TLV::Writer& out) override {
        const auto& opener = CommissioningWindow().GetOpener();
        if(request.attribute == kWindowStatus) {
            out.PutUnsigned(kAnonymous, opener ? kEnhancedOpen : kNotOpen);
        } else if(opener && request.attribute == kAdminVendorId) {
            out.PutUnsigned(kAnonymous, opener->vendor);
        } else if(opener && opener->fabric != kUndefinedFabricIndex) {
            // Takes every attribute but the two above, so a new one needs its own branch before
            // this. If the opener's fabric is undefined, the index reads as null while the vendor
            // is still given.
            out.PutUnsigned(kAnonymous, opener->fabric);
        } else {
            out.PutNull(kAnonymous);
        }
        return Status::kSuccess;
    }

    Status Invoke(Invocation& call) override {
        switch(call.command) {
        case kOpenCommissioningWindow:
            return OpenWindow(call);
        case kRevokeCommissioning:
            return Revoke(call);
        default:
            return Status::kUnsupportedCommand;
        }
    }
};

} // namespace

Cluster& AdministratorCommissioning() {
    static constinit AdministratorCommissioningServer server;
    return server;
}

void ReportWindowChanged() {
    // Opening or closing moves all three together: the status flips, and the other two change
    // between null and a value.
    for(const AttributeId attribute : {kWindowStatus, kAdminFabricIndex, kAdminVendorId}) {
        AdministratorCommissioning().Changed(attribute);
    }
}

} // namespace chip::app
