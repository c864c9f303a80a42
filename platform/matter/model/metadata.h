#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/matter/access/privilege.h"
#include "platform/matter/core/ids.h"

/// The shape of the constant tables in which the firmware declares its node.
namespace chip::app {

using Access::Privilege;

inline constexpr AttributeId kGeneratedCommandList = 0xFFF8;
inline constexpr AttributeId kAcceptedCommandList = 0xFFF9;
inline constexpr AttributeId kAttributeList = 0xFFFB;
inline constexpr AttributeId kFeatureMap = 0xFFFC;
inline constexpr AttributeId kClusterRevision = 0xFFFD;

/// Enumerations, bitmaps and identifiers are unsigned numbers.
enum class ValueType : uint8_t {
    kBool,
    kUnsigned,
    kString,
    kStruct,
    kList,
};

struct AttributeInfo {
    enum Flag : uint8_t {
        kWritable = 1 << 0,
        /// Kept in the key-value store and restored at start-up.
        kNonVolatile = 1 << 1,
        /// Supplied by the cluster's server. Any other value is held by the data model.
        kExternal = 1 << 2,
        kNullable = 1 << 3,
        /// A list whose items each belong to a fabric.
        kFabricScoped = 1 << 4,
    };

    constexpr bool Has(Flag flag) const { return (flags & flag) != 0; }
    constexpr size_t StorageSize() const { return Has(kExternal) ? 0 : size; }

    uint16_t id;
    ValueType type;
    /// In bytes; that of a string includes its length prefix.
    uint16_t size = 0;
    uint8_t flags = 0;
    /// The first value of a stored number; the only value of FeatureMap and ClusterRevision.
    uint8_t initial = 0;
    /// The greatest value that may be written; 0 allows whatever fits the size.
    uint8_t maximum = 0;
    Privilege read = Privilege::kView;
    Privilege write = Privilege::kOperate;
};

struct CommandInfo {
    enum Flag : uint8_t {
        /// Accepted only after a timed request.
        kTimed = 1 << 0,
        /// Accepted only over a session that belongs to a fabric.
        kFabricScoped = 1 << 1,
    };

    constexpr bool Has(Flag flag) const { return (flags & flag) != 0; }

    uint8_t id;
    Privilege privilege = Privilege::kOperate;
    uint8_t flags = 0;
};

struct EventInfo {
    uint8_t id;
    Privilege read = Privilege::kView;
};

struct ClusterInfo {
    ClusterId id;
    /// Without the three lists of attributes and commands that every cluster has.
    std::span<const AttributeInfo> attributes;
    std::span<const CommandInfo> acceptedCommands = {};
    std::span<const uint8_t> generatedCommands = {};
    std::span<const EventInfo> events = {};
};

struct EndpointInfo {
    /// The bytes that the data model holds for this endpoint.
    constexpr size_t StorageSize() const {
        size_t size = 0;
        for(const ClusterInfo& cluster : clusters) {
            for(const AttributeInfo& attribute : cluster.attributes) {
                size += attribute.StorageSize();
            }
        }
        return size;
    }

    EndpointId id;
    uint32_t deviceType;
    uint16_t deviceTypeRevision;
    std::span<const ClusterInfo> clusters;
};

/// The node's endpoints, the root first. The firmware defines this.
std::span<const EndpointInfo> Endpoints();

} // namespace chip::app
