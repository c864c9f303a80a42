#pragma once

#include <optional>

#include "platform/matter/access/privilege.h"
#include "platform/matter/core/bounded_list.h"
#include "platform/matter/core/error.h"
#include "platform/matter/tlv/writer.h"
#include "platform/matter/transport/subject.h"

namespace chip::Access {

inline constexpr uint16_t kMaxSubjectsPerEntry = 4;
inline constexpr uint16_t kMaxTargetsPerEntry = 3;

/// What a request is aimed at.
struct Resource {
    ClusterId cluster;
    EndpointId endpoint;
    uint32_t deviceType;
};

/// A field that is not set matches everything.
struct Target {
    bool operator==(const Target&) const = default;

    std::optional<ClusterId> cluster;
    std::optional<EndpointId> endpoint;
    std::optional<uint32_t> deviceType;
};

/// One rule of a fabric's access control list. An empty list of subjects or targets means all.
struct Entry {
    /// Reads the structure that Encode() fills, leaving `fabric` alone. Too many subjects or
    /// targets give kNoMemory, and whatever else makes no valid rule gives kInvalidArgument.
    CHIP_ERROR Decode(TLV::Element fields);

    /// Writes all fields but the fabric into an open structure.
    void Encode(TLV::Writer& out) const;

    bool Grants(const Subject& subject, const Resource& resource, Privilege wanted) const;

    bool operator==(const Entry& other) const;

    FabricIndex fabric = kUndefinedFabricIndex;
    Privilege privilege = {};
    AuthMode authMode = AuthMode::kNone;
    BoundedList<NodeId, kMaxSubjectsPerEntry> subjects;
    BoundedList<Target, kMaxTargetsPerEntry> targets;
};

/// Whether a CASE rule may name this subject: a node id, or a tag with a version.
bool IsValidCaseSubject(NodeId subject);

} // namespace chip::Access
