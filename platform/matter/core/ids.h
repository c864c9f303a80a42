#pragma once

#include <cstdint>

namespace chip {

using NodeId = uint64_t;
using FabricId = uint64_t;
using FabricIndex = uint8_t;
using VendorId = uint16_t;
using GroupId = uint16_t;
using EndpointId = uint16_t;
using ClusterId = uint32_t;
using AttributeId = uint32_t;
using CommandId = uint32_t;
using EventId = uint32_t;

inline constexpr NodeId kUndefinedNodeId = 0;
inline constexpr FabricIndex kUndefinedFabricIndex = 0;
inline constexpr EndpointId kRootEndpointId = 0;

/// Whether the id may name one node of a fabric, and not a group, a tag or a passcode.
constexpr bool IsOperationalNodeId(NodeId id) {
    return id != kUndefinedNodeId && id <= 0xFFFF'FFEF'FFFF'FFFF;
}

} // namespace chip
