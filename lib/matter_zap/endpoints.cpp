// The node as a controller sees it: a root endpoint and an on/off light.

#include "lib/matter_zap/attributes.h"
#include "platform/matter/model/data_model.h"

namespace matter_zap {
namespace {

// Marks a command that a controller must send as a timed interaction, so that one delivered late
// is refused. The two commands that open and revoke a commissioning window carry it.
constexpr uint8_t kTimed = CommandInfo::kTimed;
// Marks a command that acts on the sender's own fabric, so it needs a session that belongs to one.
// A controller that is still joining the node by passcode has none yet.
constexpr uint8_t kOnFabric = CommandInfo::kFabricScoped;

namespace Descriptor {

// Both endpoints share these rows although their server and parts lists differ, so the values
// cannot be constants here. With the last two rows external as well, the cluster adds nothing to
// an endpoint's StorageSize().
constexpr AttributeInfo kAttributes[] = {
    List(0x0000), // DeviceTypeList
    List(0x0001), // ServerList
    List(0x0002), // ClientList
    List(0x0003), // PartsList
    FeatureMap(0, kExternal),
    ClusterRevision(2, kExternal),
};
constexpr ClusterInfo kCluster = {0x001D, kAttributes};

} // namespace Descriptor

namespace AccessControl {

// The ACL shows who may do what, so even reading it takes kAdminister, and the two wrappers nest
// to set both privileges. Only the feature map is stored, 4 bytes.
constexpr AttributeInfo kAttributes[] = {
    ReadBy(kAdminister, WrittenBy(kAdminister, List(0x0000, kFabricScoped))), // ACL
    Number<uint16_t>(0x0002, kExternal), // SubjectsPerAccessControlEntry
    Number<uint16_t>(0x0003, kExternal), // TargetsPerAccessControlEntry
    Number<uint16_t>(0x0004, kExternal), // AccessControlEntriesPerFabric
    FeatureMap(0),
    ClusterRevision(2, kExternal),
};
constexpr EventInfo kEvents[] = {
    {0x00, kAdminister}, // AccessControlEntryChanged
};
// Named members skip the two command lists, which stand between the attributes and the events when
// the members are given by position.
constexpr ClusterInfo kCluster = {.id = 0x001F, .attributes = kAttributes, .events = kEvents};

} // namespace AccessControl

namespace BasicInformation {

// A text's size is its longest length in Matter plus one byte, such as 33 for 32 characters, or
// plus two for the 256 of ProductURL. Stored are NodeLabel, LocalConfigDisabled, the feature map
// and the revision: 33 + 1 + 4 + 2 = 40 bytes. Location is writable but external, so a write to it
// must be handled outside that storage.
constexpr AttributeInfo kAttributes[] = {
    Number<uint16_t>(0x0000, kExternal),                  // DataModelRevision
    String(0x0001, 33, kExternal),                        // VendorName
    Number<uint16_t>(0x0002, kExternal),                  // VendorID
    String(0x0003, 33, kExternal),                        // ProductName
    Number<uint16_t>(0x0004, kExternal),                  // ProductID
    WrittenBy(kManage, String(0x0005, 33, kNonVolatile)), // NodeLabel
    WrittenBy(kAdminister, String(0x0006, 3, kExternal)), // Location
    Number<uint16_t>(0x0007, kExternal),                  // HardwareVersion
    String(0x0008, 65, kExternal),                        // HardwareVersionString
    Number<uint32_t>(0x0009, kExternal),                  // SoftwareVersion
    String(0x000A, 65, kExternal),                        // SoftwareVersionString
    String(0x000B, 17, kExternal),                        // ManufacturingDate
    String(0x000C, 33, kExternal),                        // PartNumber
    String(0x000D, 258, kExternal),                       // ProductURL
    String(0x000E, 65, kExternal),                        // ProductLabel
    String(0x000F, 33, kExternal),                        // SerialNumber
    WrittenBy(kManage, Boolean(0x0010, kNonVolatile)),    // LocalConfigDisabled
    String(0x0012, 33, kExternal),                        // UniqueID
    Struct(0x0013),                                       // CapabilityMinima
    Number<uint32_t>(0x0015, kExternal),                  // SpecificationVersion
    Number<uint16_t>(0x0016, kExternal),                  // MaxPathsPerInvoke
    FeatureMap(0),
    ClusterRevision(4),
};
constexpr EventInfo kEvents[] = {
    {0x00}, // StartUp
    {0x01}, // ShutDown
    {0x02}, // Leave
    {0x03}, // ReachableChanged
};
constexpr ClusterInfo kCluster = {.id = 0x0028, .attributes = kAttributes, .events = kEvents};

} // namespace BasicInformation

namespace GeneralCommissioning {

// Breadcrumb is stored but, unlike NodeLabel, lacks kNonVolatile. With the feature map and
// revision the cluster stores 8 + 4 + 2 = 14 bytes.
constexpr AttributeInfo kAttributes[] = {
    WrittenBy(kAdminister, Number<uint64_t>(0x0000)), // Breadcrumb
    Struct(0x0001),                                   // BasicCommissioningInfo
    Number<uint8_t>(0x0002, kExternal),               // RegulatoryConfig
    Number<uint8_t>(0x0003, kExternal),               // LocationCapability
    Boolean(0x0004, kExternal),                       // SupportsConcurrentConnection
    FeatureMap(0),
    ClusterRevision(2),
};
// The first two commands may arrive before the node has joined the controller's fabric, so they
// cannot be kOnFabric. CommissioningComplete comes over a session of the new fabric.
constexpr CommandInfo kAccepted[] = {
    {0x00, kAdminister},            // ArmFailSafe
    {0x02, kAdminister},            // SetRegulatoryConfig
    {0x04, kAdminister, kOnFabric}, // CommissioningComplete
};
// Requests and responses share one run of numbers here: 0x00 is answered by 0x01, 0x02 by 0x03 and
// 0x04 by 0x05.
constexpr uint8_t kGenerated[] = {
    0x01, // ArmFailSafeResponse
    0x03, // SetRegulatoryConfigResponse
    0x05, // CommissioningCompleteResponse
};
constexpr ClusterInfo kCluster = {0x0030, kAttributes, kAccepted, kGenerated};

} // namespace GeneralCommissioning

namespace GeneralDiagnostics {

// Every row is external, so the cluster takes no storage; values such as UpTime change without
// anyone writing them.
constexpr AttributeInfo kAttributes[] = {
    List(0x0000),                        // NetworkInterfaces
    Number<uint16_t>(0x0001, kExternal), // RebootCount
    Number<uint64_t>(0x0002, kExternal), // UpTime
    Boolean(0x0008, kExternal),          // TestEventTriggersEnabled
    FeatureMap(0, kExternal),
    ClusterRevision(2, kExternal),
};
constexpr CommandInfo kAccepted[] = {
    {0x00, kManage}, // TestEventTrigger
    {0x01},          // TimeSnapshot
};
// TestEventTrigger has no response of its own and ends with a plain status.
constexpr uint8_t kGenerated[] = {
    0x02, // TimeSnapshotResponse
};
constexpr EventInfo kEvents[] = {
    {0x03}, // BootReason
};
constexpr ClusterInfo kCluster = {0x0033, kAttributes, kAccepted, kGenerated, kEvents};

} // namespace GeneralDiagnostics

namespace AdministratorCommissioning {

// The nullable rows let the node say that no administrator has a window open. Being external, they
// add nothing to storage, which leaves 4 + 2 = 6 bytes.
constexpr AttributeInfo kAttributes[] = {
    Number<uint8_t>(0x0000, kExternal),              // WindowStatus
    Number<uint8_t>(0x0001, kExternal | kNullable),  // AdminFabricIndex
    Number<uint16_t>(0x0002, kExternal | kNullable), // AdminVendorId
    FeatureMap(0),
    ClusterRevision(1),
};
// Id 0x01, which opens a basic window, is left out to match the feature map of 0. Supporting it
// would mean changing both.
constexpr CommandInfo kAccepted[] = {
    {0x00, kAdminister, kTimed}, // OpenCommissioningWindow
    {0x02, kAdminister, kTimed}, // RevokeCommissioning
};
constexpr ClusterInfo kCluster = {0x003C, kAttributes, kAccepted};

} // namespace AdministratorCommissioning

namespace OperationalCredentials {

// CurrentFabricIndex depends on who is reading, so no single stored value could serve it. Reading
// NOCs takes kAdminister, while Fabrics keeps the default read privilege.
constexpr AttributeInfo kAttributes[] = {
    ReadBy(kAdminister, List(0x0000, kFabricScoped)), // NOCs
    List(0x0001, kFabricScoped),                      // Fabrics
    Number<uint8_t>(0x0002, kExternal),               // SupportedFabrics
    Number<uint8_t>(0x0003, kExternal),               // CommissionedFabrics
    List(0x0004),                                     // TrustedRootCertificates
    Number<uint8_t>(0x0005, kExternal),               // CurrentFabricIndex
    FeatureMap(0),
    ClusterRevision(1),
};
// AddNOC is what gives a new controller its fabric, so it and the requests leading up to it cannot
// be kOnFabric. RemoveFabric names its target by index and may remove a fabric other than the
// sender's.
constexpr CommandInfo kAccepted[] = {
    {0x00, kAdminister},            // AttestationRequest
    {0x02, kAdminister},            // CertificateChainRequest
    {0x04, kAdminister},            // CSRRequest
    {0x06, kAdminister},            // AddNOC
    {0x07, kAdminister, kOnFabric}, // UpdateNOC
    {0x09, kAdminister, kOnFabric}, // UpdateFabricLabel
    {0x0A, kAdminister},            // RemoveFabric
    {0x0B, kAdminister},            // AddTrustedRootCertificate
};
// Four responses serve eight commands. NOCResponse answers AddNOC, UpdateNOC, UpdateFabricLabel
// and RemoveFabric, and AddTrustedRootCertificate gets only a status.
constexpr uint8_t kGenerated[] = {
    0x01, // AttestationResponse
    0x03, // CertificateChainResponse
    0x05, // CSRResponse
    0x08, // NOCResponse
};
constexpr ClusterInfo kCluster = {0x003E, kAttributes, kAccepted, kGenerated};

} // namespace OperationalCredentials

namespace GroupKeyManagement {

constexpr AttributeInfo kAttributes[] = {
    WrittenBy(kManage, List(0x0000, kFabricScoped)), // GroupKeyMap
    List(0x0001, kFabricScoped),                     // GroupTable
    Number<uint16_t>(0x0002, kExternal),             // MaxGroupsPerFabric
    Number<uint16_t>(0x0003, kExternal),             // MaxGroupKeysPerFabric
    FeatureMap(0, kExternal),
    ClusterRevision(2, kExternal),
};
constexpr CommandInfo kAccepted[] = {
    {0x00, kAdminister, kOnFabric}, // KeySetWrite
    {0x01, kAdminister, kOnFabric}, // KeySetRead
    {0x03, kAdminister, kOnFabric}, // KeySetRemove
    {0x04, kAdminister, kOnFabric}, // KeySetReadAllIndices
};
// Only the two reading commands return data; writing or removing a key set ends with a status.
constexpr uint8_t kGenerated[] = {
    0x02, // KeySetReadResponse
    0x05, // KeySetReadAllIndicesResponse
};
constexpr ClusterInfo kCluster = {0x003F, kAttributes, kAccepted, kGenerated};

} // namespace GroupKeyManagement

namespace Identify {

// IdentifyTime can be written with kOperate, though the Identify command, which also sets it,
// takes kManage. The cluster stores 2 + 1 + 4 + 2 = 9 bytes.
constexpr AttributeInfo kAttributes[] = {
    WrittenBy(kOperate, Number<uint16_t>(0x0000)), // IdentifyTime
    Number<uint8_t>(0x0001),                       // IdentifyType
    FeatureMap(0),
    ClusterRevision(5),
};
constexpr CommandInfo kAccepted[] = {
    {0x00, kManage}, // Identify
    {0x40, kManage}, // TriggerEffect
};
constexpr ClusterInfo kCluster = {0x0003, kAttributes, kAccepted};

} // namespace Identify

namespace Groups {

// NameSupport starts at 0, which agrees with the empty feature map: the node keeps no group names.
// The rows store 1 + 4 + 2 = 7 bytes.
constexpr AttributeInfo kAttributes[] = {
    Number<uint8_t>(0x0000), // NameSupport
    FeatureMap(0),
    ClusterRevision(4),
};
constexpr CommandInfo kAccepted[] = {
    {0x00, kManage, kOnFabric},  // AddGroup
    {0x01, kOperate, kOnFabric}, // ViewGroup
    {0x02, kOperate, kOnFabric}, // GetGroupMembership
    {0x03, kManage, kOnFabric},  // RemoveGroup
    {0x04, kManage, kOnFabric},  // RemoveAllGroups
    {0x05, kManage, kOnFabric},  // AddGroupIfIdentifying
};
// These ids repeat those of the requests, so 0x00 is AddGroup in one list and AddGroupResponse in
// the other. Keeping the lists apart tells them from each other. The last two requests get only a
// status.
constexpr uint8_t kGenerated[] = {
    0x00, // AddGroupResponse
    0x01, // ViewGroupResponse
    0x02, // GetGroupMembershipResponse
    0x03, // RemoveGroupResponse
};
constexpr ClusterInfo kCluster = {0x0004, kAttributes, kAccepted, kGenerated};

} // namespace Groups

namespace OnOff {

// Bit 0 of the feature map. It promises the attributes from 0x4000 up and the commands from 0x40
// up, so they must stay or go together with it.
constexpr uint8_t kLightingFeature = 1;

// StartUpOnOff takes 0 for off, 1 for on and 2 for toggle, hence AtMost(2), and null to keep the
// previous state, which is why OnOff must outlast a restart as well. The timers need not. Stored
// are 1 + 1 + 2 + 2 + 1 + 4 + 2 = 13 bytes.
constexpr AttributeInfo kAttributes[] = {
    Boolean(0x0000, kNonVolatile),                 // OnOff
    Boolean(0x4000, 0, true),                      // GlobalSceneControl
    WrittenBy(kOperate, Number<uint16_t>(0x4001)), // OnTime
    WrittenBy(kOperate, Number<uint16_t>(0x4002)), // OffWaitTime
    WrittenBy(kManage,
              AtMost(2, Number<uint8_t>(0x4003, kNonVolatile | kNullable))), // StartUpOnOff
    FeatureMap(kLightingFeature),
    ClusterRevision(6),
};
constexpr CommandInfo kAccepted[] = {
    {0x00}, // Off
    {0x01}, // On
    {0x02}, // Toggle
    {0x40}, // OffWithEffect
    {0x41}, // OnWithRecallGlobalScene
    {0x42}, // OnWithTimedOff
};
constexpr ClusterInfo kCluster = {0x0006, kAttributes, kAccepted};

} // namespace OnOff

constexpr ClusterInfo kRootClusters[] = {
    Descriptor::kCluster,
    AccessControl::kCluster,
    BasicInformation::kCluster,
    GeneralCommissioning::kCluster,
    GeneralDiagnostics::kCluster,
    AdministratorCommissioning::kCluster,
    OperationalCredentials::kCluster,
    GroupKeyManagement::kCluster,
};

// Descriptor appears here again because each endpoint has to describe itself, while the other root
// clusters concern the node as a whole.
constexpr ClusterInfo kLightClusters[] = {
    Identify::kCluster,
    Groups::kCluster,
    OnOff::kCluster,
    Descriptor::kCluster,
};

constexpr uint32_t kRootNode = 0x0016;
constexpr uint32_t kOnOffLight = 0x0100;

// The rows only refer to the arrays above, which have static storage and so outlive every user of
// the table.
constexpr chip::app::EndpointInfo kEndpoints[] = {
    {.id = 0, .deviceType = kRootNode, .deviceTypeRevision = 1, .clusters = kRootClusters},
    {.id = 1, .deviceType = kOnOffLight, .deviceTypeRevision = 1, .clusters = kLightClusters},
};
// The sums count the rows that are not external: 4 + 40 + 14 + 6 + 6 for the root and 9 + 7 + 13
// for the light. Adding, resizing or moving a stored value stops the build until the number here
// is changed too.
static_assert(kEndpoints[0].StorageSize() == 70 && kEndpoints[1].StorageSize() == 29);
static_assert(chip::app::FitsDataModel(kEndpoints));

} // namespace
} // namespace matter_zap

// The tables have internal linkage, so this function is the way to them from outside. The span
// stays valid for the whole run.
std::span<const chip::app::EndpointInfo> chip::app::Endpoints() {
    return matter_zap::kEndpoints;
}
