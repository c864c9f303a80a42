#include "platform/matter/core/logging.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/server/clusters.h"
#include "platform/matter/server/commissioning_window_manager.h"
#include "platform/matter/server/fail_safe.h"

namespace chip::app {
namespace {

using DeviceLayer::ConfigurationMgr;
using TLV::kAnonymous;

enum : AttributeId {
    kBasicCommissioningInfo = 0x0001,
    kRegulatoryConfig = 0x0002,
    kLocationCapability = 0x0003,
    kSupportsConcurrentConnection = 0x0004,
};

/// Each is answered by the command with the next number.
enum : CommandId {
    kArmFailSafe = 0x00,
    kSetRegulatoryConfig = 0x02,
    kCommissioningComplete = 0x04,
};

enum class Outcome : uint8_t {
    kOk = 0,
    kValueOutsideRange = 1,
    kInvalidAuthentication = 2,
    kNoFailSafe = 3,
    kBusyWithOtherAdmin = 4,
};

/// The last of the locations, after "indoor" and "outdoor".
constexpr uint8_t kIndoorAndOutdoor = 2;

/// Basic Information shows the country code.
constexpr AttributePath kLocation = {kRootEndpointId, 0x0028, 0x0006};

Status Answer(Invocation& call, Outcome outcome) {
    call.Respond(call.command + 1).PutUnsigned(0, static_cast<uint8_t>(outcome)).PutString(1, "");
    return Status::kSuccess;
}

class GeneralCommissioningServer final : public Cluster {
public:
    constexpr GeneralCommissioningServer() : Cluster(kRootEndpointId, kGeneralCommissioningId) {}

private:
    Status Read(const ReadRequest& request, TLV::Writer& out) override {
        switch(request.attribute) {
        case kBasicCommissioningInfo:
            out.StartStruct()
                .PutUnsigned(0, FailSafe::kUsualSeconds)
                .PutUnsigned(1, FailSafe::kMaxCumulativeSeconds)
                .End();
            break;
        case kRegulatoryConfig: {
            uint8_t location = 0;
            const bool isSet = !Failed(ConfigurationMgr().GetRegulatoryLocation(location));
            out.PutUnsigned(kAnonymous, isSet ? location : kIndoorAndOutdoor);
            break;
        }
        case kLocationCapability:
            out.PutUnsigned(kAnonymous, kIndoorAndOutdoor);
            break;
        case kSupportsConcurrentConnection:
            out.PutBool(kAnonymous, true);
            break;
        default:
            return Status::kUnsupportedAttribute;
        }
        return Status::kSuccess;
    }

    Status Invoke(Invocation& call) override {
        switch(call.command) {
        case kArmFailSafe:
            return ArmFailSafe(call);
        case kSetRegulatoryConfig:
            return SetRegulatoryConfig(call);
        case kCommissioningComplete:
            return Complete(call);
        default:
            return Status::kUnsupportedCommand;
        }
    }

    Status ArmFailSafe(Invocation& call) const {
        const std::optional seconds = call.fields[0].Unsigned<uint16_t>();
        const std::optional breadcrumb = call.fields[1].Unsigned();
        if(!seconds || !breadcrumb) return Status::kInvalidCommand;

        // An open window keeps the fail-safe free for the commissioner that it is meant for.
        FailSafe& failSafe = GetFailSafe();
        const bool busy = failSafe.IsArmed() ? !failSafe.IsArmedBy(call.subject.fabricIndex)
                                             : CommissioningWindow().IsOpen();
        if(busy) return Answer(call, Outcome::kBusyWithOtherAdmin);

        if(*seconds == 0) {
            failSafe.Expire();
            return Answer(call, Outcome::kOk);
        }
        if(Failed(failSafe.Arm(call.subject.fabricIndex, *seconds))) return Status::kFailure;
        return Succeed(call, *breadcrumb);
    }

    Status SetRegulatoryConfig(Invocation& call) const {
        const std::optional location = call.fields[0].Unsigned<uint8_t>();
        const std::optional country = call.fields[1].String();
        const std::optional breadcrumb = call.fields[2].Unsigned();
        if(!location || !country || !breadcrumb) return Status::kInvalidCommand;
        if(country->size() != DeviceLayer::kCountryCodeLength) return Status::kConstraintError;
        if(*location > kIndoorAndOutdoor) return Answer(call, Outcome::kValueOutsideRange);

        if(Failed(ConfigurationMgr().StoreRegulatoryLocation(*location))) return Status::kFailure;
        Changed(kRegulatoryConfig);
        if(Failed(ConfigurationMgr().StoreCountryCode(*country))) return Status::kFailure;
        Model().Changed(kLocation);
        return Succeed(call, *breadcrumb);
    }

    // It must come over CASE: that proves that the new certificate works.
    static Status Complete(Invocation& call) {
        FailSafe& failSafe = GetFailSafe();
        if(!failSafe.IsArmed()) return Answer(call, Outcome::kNoFailSafe);
        if(call.subject.authMode != AuthMode::kCase ||
           !failSafe.IsArmedBy(call.subject.fabricIndex)) {
            return Answer(call, Outcome::kInvalidAuthentication);
        }
        const CHIP_ERROR error = failSafe.Complete();
        LogFailure(LogModule::kServer, "Completing the commissioning", error);
        return Failed(error) ? Status::kFailure : Answer(call, Outcome::kOk);
    }

    Status Succeed(Invocation& call, uint64_t breadcrumb) const {
        const Status stored = Store(kBreadcrumb.attribute, breadcrumb);
        return stored == Status::kSuccess ? Answer(call, Outcome::kOk) : stored;
    }
};

} // namespace

Cluster& GeneralCommissioning() {
    static constinit GeneralCommissioningServer server;
    return server;
}

} // namespace chip::app
