/*
 * Serves diagnostics of the root endpoint: its network interfaces, reboot count, up time and a
 * snapshot of the clock. Values are fetched from the data provider or the clock on each read, and
 * the start time taken in Init() is the one value kept here. Init() also raises the boot reason
 * event and subscribes to device events, through which an address change marks the interface list
 * as changed.
 */
#include "platform/matter/clusters/servers.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/device/diagnostics.h"
#include "platform/matter/device/platform_manager.h"
#include "platform/matter/model/event_log.h"

namespace chip::app::Clusters {
namespace {

using DeviceLayer::GetDiagnosticDataProviderImpl;
using DeviceLayer::NetworkInterface;

constexpr ClusterId kId = 0x0033;
enum : AttributeId {
    kNetworkInterfaces,
    kRebootCount,
    kUpTime,
    kTestEventTriggersEnabled = 8
};
enum : CommandId {
    kTestEventTrigger,
    kTimeSnapshot,
    kTimeSnapshotResponse
};
constexpr EventId kBootReason = 0x03;

// An empty optional becomes null, which keeps it apart from false.
void PutNullableBool(TLV::Writer& out, TLV::Tag tag, std::optional<bool> value) {
    value ? out.PutBool(tag, *value) : out.PutNull(tag);
}

template <typename Address>
void PutAddresses(TLV::Writer& out, TLV::Tag tag, std::span<const Address> addresses) {
    out.StartArray(tag);
    for(const Address& address : addresses) {
        out.PutBytes(TLV::kAnonymous, address);
    }
    out.End();
}

Status PutInterfaces(TLV::Writer& out) {
    NetworkInterface* list = nullptr;
    // Fetches the list before the array is opened, so a failure leaves nothing half written.
    if(Failed(GetDiagnosticDataProviderImpl().GetNetworkInterfaces(list))) return Status::kFailure;
    out.StartArray();
    for(const NetworkInterface* item = list; item; item = item->next) {
        out.StartStruct().PutString(0, item->name).PutBool(1, item->isOperational);
        PutNullableBool(out, 2, item->offPremiseServicesReachableIPv4);
        PutNullableBool(out, 3, item->offPremiseServicesReachableIPv6);
        out.PutBytes(4, item->hardwareAddress);
        PutAddresses(out, 5, item->ipv4Addresses);
        PutAddresses(out, 6, item->ipv6Addresses);
        out.PutUnsigned(7, static_cast<uint8_t>(item->type)).End();
    }
    out.End();
    // The list goes back to the provider once the last item is written. A return added inside the
    // loop would skip this.
    GetDiagnosticDataProviderImpl().ReleaseNetworkInterfaces(list);
    return Status::kSuccess;
}

Status PutRebootCount(TLV::Writer& out) {
    // Starts at 0, so that a count not found can be reported as 0.
    uint16_t count = 0;
    const CHIP_ERROR result = GetDiagnosticDataProviderImpl().GetRebootCount(count);
    // From a factory reset until the next start, no boot has been counted.
    if(Failed(result) && result != Error::kConfigNotFound) return Status::kFailure;
    return PutNumber(out, count);
}

// Gets other device events too and ignores them.
void OnDeviceEvent(const DeviceLayer::ChipDeviceEvent* event, intptr_t) {
    if(event->type == DeviceLayer::DeviceEventType::kInterfaceIpAddressChanged) {
        GeneralDiagnosticsServer().Changed(kNetworkInterfaces);
    }
}

class GeneralDiagnostics final : public Cluster {
public:
    constexpr GeneralDiagnostics() : Cluster(kRootEndpointId, kId) {}

private:
    void Init() override {
        mStartTime = System::Now();
        // A failure here is logged and does not stop the start.
        LogFailure(LogModule::kDataModel, "Watching the addresses",
                   DeviceLayer::PlatformMgr().AddEventHandler(OnDeviceEvent));
        uint8_t reason = 0;
        // Without a known reason the event is left out, rather than raised with the 0 from above.
        if(!Failed(GetDiagnosticDataProviderImpl().GetBootReason(reason))) {
            Events().Raise(*this, kBootReason, EventPriority::kCritical, reason);
        }
    }

    Status Read(const ReadRequest& request, TLV::Writer& out) override {
        switch(request.attribute) {
        case kNetworkInterfaces:
            return PutInterfaces(out);
        case kRebootCount:
            return PutRebootCount(out);
        case kUpTime:
            // The division drops the remainder: a difference of 12,999 reads as 12.
            return PutNumber(out, (System::Now() - mStartTime) / 1000);
        case kTestEventTriggersEnabled:
            out.PutBool(TLV::kAnonymous, false);
            return Status::kSuccess;
        }
        return Status::kFailure;
    }

    Status Invoke(Invocation& call) override {
        if(call.command == kTimeSnapshot) {
            // The time is that of the events' stamps. Nothing ever tells the node the real time.
            call.Respond(kTimeSnapshotResponse).PutUnsigned(0, System::Now()).PutNull(1);
            return Status::kSuccess;
        }
        // Test event triggers are not enabled, so no key is the right one.
        const bool wellFormed = call.fields[0].Bytes() && call.fields[1].Unsigned();
        // Commands other than the time snapshot end here and are judged by form: bytes in field 0
        // and a number in field 1 give a constraint error, anything else an invalid command.
        return wellFormed ? Status::kConstraintError : Status::kInvalidCommand;
    }

    System::Clock::Timestamp mStartTime = 0;
};

constinit GeneralDiagnostics sServer;

} // namespace

Cluster& GeneralDiagnosticsServer() {
    return sServer;
}

} // namespace chip::app::Clusters
