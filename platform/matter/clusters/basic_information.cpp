/*
 * Answers reads of the device's identity, such as names, versions and the serial number, and
 * raises events for start, shutdown and a leaving fabric. Read() handles the numbers itself and
 * sends everything else to PutText(), which limits the text by its size in the data model and has
 * GetText() pick the source. Init() registers with the platform manager and the fabric table,
 * whose callbacks raise the events. The country code can also be written, and goes to the
 * configuration manager.
 */
#include <cstdio>

#include "platform/matter/clusters/servers.h"
#include "platform/matter/core/versions.h"
#include "platform/matter/credentials/fabric_table.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/device/identity.h"
#include "platform/matter/device/platform_manager.h"
#include "platform/matter/interaction/readers.h"
#include "platform/matter/model/event_log.h"

namespace chip::app::Clusters {
namespace {

using Config = DeviceLayer::ConfigurationManager;
using Identity = DeviceLayer::DeviceInstanceInfoProvider;

constexpr ClusterId kId = 0x0028;

enum : AttributeId {
    kModelRevision = 0x00,
    kVendorName = 0x01,
    kVendorId = 0x02,
    kProductName = 0x03,
    kProductId = 0x04,
    kLocation = 0x06,
    kHardwareVersion = 0x07,
    kHardwareVersionString = 0x08,
    kSoftwareVersion = 0x09,
    kSoftwareVersionString = 0x0A,
    kManufacturingDate = 0x0B,
    kPartNumber = 0x0C,
    kProductUrl = 0x0D,
    kProductLabel = 0x0E,
    kSerialNumber = 0x0F,
    kUniqueId = 0x12,
    kCapabilityMinima = 0x13,
    kEdition = 0x15,
    kPathsPerInvoke = 0x16,
};

// The ids follow from the order, from kStartUp = 0 to kLeave = 2, so a new event must not be put
// between them.
enum : EventId {
    kStartUp,
    kShutDown,
    kLeave
};

constexpr CharSpan kUnknownCountry = "XX";
constexpr size_t kLongestText = 256;

CHIP_ERROR GetManufacturingDate(Identity& identity, MutableCharSpan text) {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    CHIP_TRY(identity.GetManufacturingDate(year, month, day));
    // The padding turns month 3 into 03. With a year of four digits the text has 8 characters, and
    // needs 9 bytes with its terminator.
    snprintf(text.data(), text.size(), "%04u%02u%02u", year, month, day);
    return Error::kNone;
}

CHIP_ERROR GetText(AttributeId attribute, MutableCharSpan text) {
    Config& config = DeviceLayer::ConfigurationMgr();
    Identity& identity = *DeviceLayer::GetDeviceInstanceInfoProvider();
    switch(attribute) {
    case kVendorName:
        return identity.GetVendorName(text);
    case kProductName:
        return identity.GetProductName(text);
    case kLocation:
        // If no country code can be read, the answer is XX and not an error.
        return Failed(config.GetCountryCode(text)) ? CopyText(kUnknownCountry, text) : Error::kNone;
    case kHardwareVersionString:
        return identity.GetHardwareVersionString(text);
    case kSoftwareVersionString:
        return config.GetSoftwareVersionString(text);
    case kManufacturingDate:
        return GetManufacturingDate(identity, text);
    case kPartNumber:
        return identity.GetPartNumber(text);
    case kProductUrl:
        return identity.GetProductURL(text);
    case kProductLabel:
        return identity.GetProductLabel(text);
    case kSerialNumber:
        return identity.GetSerialNumber(text);
    case kUniqueId:
        return config.GetUniqueId(text);
    }
    // An attribute without a case above ends as kFailure in PutText(), so a new text attribute
    // needs a case here.
    return Error::kNotFound;
}

// The attribute must be listed in the data model for this cluster, since the result of the lookup
// is used at once.
Status PutText(TLV::Writer& out, AttributeId attribute) {
    // The size in the table counts a length prefix, which leaves room for the terminator.
    const size_t size = Model().Find({kRootEndpointId, kId, attribute})->info->size;
    // The byte beyond the longest text is for the terminator. The getters see the smaller of the
    // two sizes: a table size of 33 gives them 33 bytes, for 32 characters and the terminator, and
    // a size of 300 would be cut to 257.
    std::array<char, kLongestText + 1> text = {};
    if(Failed(GetText(attribute, std::span(text).first(std::min(size, text.size()))))) {
        return Status::kFailure;
    }
    // Only a pointer is passed, so the text ends at its first zero byte and not at the end of the
    // buffer.
    out.PutString(TLV::kAnonymous, text.data());
    return Status::kSuccess;
}

class BasicInformation final : public Cluster,
                               private DeviceLayer::PlatformManagerDelegate,
                               private FabricTable::Delegate {
public:
    // A constexpr constructor lets `sServer` be constinit, so it needs no code at start-up.
    // Registering with other objects waits for Init().
    constexpr BasicInformation() : Cluster(kRootEndpointId, kId) {}

private:
    void Init() override {
        DeviceLayer::PlatformMgr().SetDelegate(this);
        static_cast<void>(Fabrics().AddFabricDelegate(this));
    }

    Status Read(const ReadRequest& request, TLV::Writer& out) override {
        Identity& identity = *DeviceLayer::GetDeviceInstanceInfoProvider();
        switch(request.attribute) {
        case kModelRevision:
            return PutNumber(out, kDataModelRevision);
        case kVendorId:
            return PutNumberFrom(out, identity, &Identity::GetVendorId);
        case kProductId:
            return PutNumberFrom(out, identity, &Identity::GetProductId);
        case kHardwareVersion:
            return PutNumberFrom(out, identity, &Identity::GetHardwareVersion);
        case kSoftwareVersion:
            return PutNumberFrom(out, DeviceLayer::ConfigurationMgr(), &Config::GetSoftwareVersion);
        case kCapabilityMinima:
            out.StartStruct()
                .PutUnsigned(0, SessionTable::kSessionsPerFabric)
                .PutUnsigned(1, kSubscriptionsPerFabric)
                .End();
            return Status::kSuccess;
        case kEdition:
            return PutNumber(out, kSpecificationVersion);
        case kPathsPerInvoke:
            return PutNumber(out, kMaxPathsPerInvoke);
        default:
            return PutText(out, request.attribute);
        }
    }

    /// Location is the only external attribute that can be written.
    Status Write(const WriteRequest& request) override {
        const CharSpan country = *request.value.String();
        // A wrong length is answered as the peer's mistake, while a failure to store the code is
        // reported as kFailure.
        if(country.size() != DeviceLayer::kCountryCodeLength) return Status::kConstraintError;
        return Failed(DeviceLayer::ConfigurationMgr().StoreCountryCode(country)) ? Status::kFailure
                                                                                 : Status::kSuccess;
    }

    void OnStartUp(uint32_t softwareVersion) override {
        Events().Raise(*this, kStartUp, EventPriority::kCritical, softwareVersion);
    }

    void OnShutDown() override {
        Events().Raise(*this, kShutDown, EventPriority::kCritical, std::nullopt);
    }

    void FabricWillBeRemoved(const FabricTable&, FabricIndex fabric) override {
        // The event is raised first, so that the last reports can still carry it.
        Events().Raise(*this, kLeave, EventPriority::kInfo, fabric);
        SendLastReports(fabric);
    }
};

constinit BasicInformation sServer;

} // namespace

Cluster& BasicInformationServer() {
    return sServer;
}

} // namespace chip::app::Clusters
