#pragma once

#include <array>

#include "platform/matter/core/error.h"
#include "platform/matter/model/cluster.h"
#include "platform/matter/model/metadata.h"

namespace chip::app {

/// The room that the data model has for what the firmware's tables declare.
inline constexpr size_t kMaxClusters = 12;
inline constexpr size_t kMaxAttributes = 128;
inline constexpr size_t kMaxEvents = 8;
inline constexpr size_t kMaxStorageSize = 100;
inline constexpr size_t kMaxStoredValueSize = 33;

/// The three lists that every cluster has besides the attributes in its table.
inline constexpr size_t kGlobalListCount = 3;

/// For the firmware to assert of its tables.
constexpr bool FitsDataModel(std::span<const EndpointInfo> endpoints) {
    size_t clusters = 0, attributes = 0, events = 0, storage = 0;
    for(const EndpointInfo& endpoint : endpoints) {
        clusters += endpoint.clusters.size();
        storage += endpoint.StorageSize();
        for(const ClusterInfo& cluster : endpoint.clusters) {
            attributes += cluster.attributes.size() + kGlobalListCount;
            events += cluster.events.size();
            for(const AttributeInfo& attribute : cluster.attributes) {
                if(attribute.StorageSize() > kMaxStoredValueSize) return false;
            }
        }
    }
    return clusters <= kMaxClusters && attributes <= kMaxAttributes && events <= kMaxEvents &&
           storage <= kMaxStorageSize;
}

struct AttributePath {
    EndpointId endpoint;
    ClusterId cluster;
    AttributeId attribute;

    bool operator==(const AttributePath&) const = default;
};

/// One cluster on one endpoint.
struct ClusterInstance {
    bool Allows(const Subject& subject, Privilege privilege) const;

    const EndpointInfo* endpoint = nullptr;
    const ClusterInfo* info = nullptr;
    Cluster* server = nullptr;
    uint32_t dataVersion = 0;
};

/// One attribute of such an instance.
struct Attribute {
    AttributePath Path() const { return {cluster->endpoint->id, cluster->info->id, info->id}; }

    ClusterInstance* cluster = nullptr;
    const AttributeInfo* info = nullptr;
    uint8_t storageOffset = 0;
};

/// One kind of event that such an instance raises.
struct Event {
    const ClusterInstance* cluster = nullptr;
    const EventInfo* info = nullptr;
};

/// The node's tables brought to life: it holds the stored attributes and the data versions, and
/// hands everything else to the clusters' servers. Call with the stack lock held.
class DataModel {
public:
    /// Hears of every change, by the attribute's place in Attributes().
    using Observer = void (*)(size_t attributeIndex);

    /// Every instance in the tables must get its server before Init().
    void Add(Cluster& server);

    /// Restores the non-volatile attributes and initialises the servers.
    CHIP_ERROR Init(Observer observer);

    /// Gives every non-volatile attribute that a controller can write its first value again. The
    /// light's state is not among them: it belongs to the host.
    void ForgetSettings();

    std::span<const ClusterInstance> Clusters() const { return {mClusters.data(), mClusterCount}; }
    std::span<const Attribute> Attributes() const { return {mAttributes.data(), mAttributeCount}; }
    std::span<const Event> Events() const { return {mEvents.data(), mEventCount}; }

    const ClusterInstance* Find(EndpointId endpoint, ClusterId id) const;
    const Attribute* Find(const AttributePath& path) const;

    /// The status for a path that does not exist: that of an unknown endpoint or cluster, or
    /// `unknownItem` if the node has both.
    Status WhyNotFound(EndpointId endpoint, ClusterId cluster, Status unknownItem) const;

    /// Writes the value as one anonymous element. The caller has checked the privilege.
    Status Read(const Attribute& attribute, const ReadRequest& request, TLV::Writer& out) const;

    /// Checks the value's type and range, and takes it. The caller has checked the privilege.
    Status Write(const Attribute& attribute, const WriteRequest& request);

    /// What Cluster's methods of the same names do, for code outside a cluster.
    void Changed(const AttributePath& path);
    uint64_t Stored(const AttributePath& path) const;
    Status Store(const AttributePath& path, uint64_t value);

private:
    void LayOut();
    void Restore(const Attribute& attribute);
    void Changed(const Attribute& attribute);
    Status Store(const Attribute& attribute, std::span<const uint8_t> value);
    std::span<const uint8_t> StoredValue(const Attribute& attribute) const;

    std::array<ClusterInstance, kMaxClusters> mClusters{};
    std::array<Attribute, kMaxAttributes> mAttributes{};
    std::array<uint8_t, kMaxStorageSize> mStorage{};
    std::array<Event, kMaxEvents> mEvents{};
    size_t mEventCount = 0;
    size_t mClusterCount = 0;
    size_t mAttributeCount = 0;
    Observer mObserver = nullptr;
};

DataModel& Model();

} // namespace chip::app

/// Follows every change of a stored attribute, in the thread that made it and with the stack lock
/// held. A number is little-endian; a string starts with its length. The firmware defines it.
void MatterPostAttributeChangeCallback(const chip::app::AttributePath& path,
                                       chip::app::ValueType type, uint16_t size,
                                       const uint8_t* value);
