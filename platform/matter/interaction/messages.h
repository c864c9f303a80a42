#pragma once

#include <optional>

#include "platform/matter/model/data_model.h"
#include "platform/matter/transport/exchange.h"

/// What all interactions share: their messages and the paths in them.
namespace chip::app {

enum class Opcode : uint8_t {
    kStatusResponse = 1,
    kReadRequest = 2,
    kSubscribeRequest = 3,
    kSubscribeResponse = 4,
    kReportData = 5,
    kWriteRequest = 6,
    kWriteResponse = 7,
    kInvokeRequest = 8,
    kInvokeResponse = 9,
    kTimedRequest = 10,
};

/// A message from the peer. Its fields are absent unless it is one well-formed structure.
struct Incoming {
    explicit Incoming(const Message& message);

    Opcode opcode;
    TLV::Element fields;
};

/// Begins a message, with its structure open. All messages are built in one buffer, so each must
/// be sent, or given up, before the next is begun.
TLV::Writer StartMessage();

/// Ends the message and sends it. A failure is logged.
bool Send(Exchange& exchange, Opcode opcode, TLV::Writer& message);

/// Sends a status response, unless the request came by a group, which is never answered.
bool SendStatus(Exchange& exchange, Status status);

/// Where a kind of path has its endpoint. The cluster and the item have the next two tags.
enum class PathKind : TLV::Tag {
    kCommand = 0,
    kEvent = 1,
    kAttribute = 2,
};

/// A path as a request has it: what is left out is a wildcard.
struct PathPattern {
    /// Empty if the element is no path.
    static std::optional<PathPattern> Read(PathKind kind, TLV::Element path);

    bool IsConcrete() const { return endpoint && cluster && item; }
    bool Matches(const ClusterInstance& instance) const;
    bool Matches(const ClusterInstance& instance, uint32_t itemId) const;

    std::optional<EndpointId> endpoint;
    std::optional<ClusterId> cluster;
    std::optional<uint32_t> item;
    /// The path stands for one more item at the end of a list attribute.
    bool append = false;
};

void PutPath(TLV::Writer& out, TLV::Tag tag, PathKind kind, const PathPattern& path);

/// The most that PutPathStatus writes.
inline constexpr size_t kMaxPathStatusSize = 32;

/// Writes the structure that gives the outcome for one path, which is alike for all kinds.
void PutPathStatus(TLV::Writer& out, TLV::Tag tag, PathKind kind, const PathPattern& path,
                   Status status, std::optional<uint8_t> clusterStatus = {});

/// Whether a write or a command is for this instance: it must match the path and, if it was sent
/// to a group, be on an endpoint that is a member.
bool IsAddressed(const ClusterInstance& instance, const PathPattern& path, const Subject& subject);

/// A write or a command names one item, and one endpoint unless it is sent to a group.
bool IsActionPath(const std::optional<PathPattern>& path, const Subject& subject);

} // namespace chip::app
