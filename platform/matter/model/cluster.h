#pragma once

#include <optional>

#include "platform/matter/core/ids.h"
#include "platform/matter/model/status.h"
#include "platform/matter/tlv/writer.h"
#include "platform/matter/transport/session.h"

namespace chip::app {

/// The tag of the fabric index in every fabric-scoped structure.
inline constexpr TLV::Tag kFabricIndexTag = 0xFE;

struct ReadRequest {
    /// Whether a list item of this fabric belongs in the answer.
    bool Shows(FabricIndex owner) const { return !fabricFiltered || Owns(owner); }

    /// Whether the reader may see the sensitive fields of this fabric's items.
    bool Owns(FabricIndex owner) const { return owner == fabric; }

    AttributeId attribute;
    /// The reader's fabric.
    FabricIndex fabric;
    bool fabricFiltered;
};

struct WriteRequest {
    AttributeId attribute;
    const Subject& subject;
    /// Of the attribute's type and within its size, unless `append` is set.
    TLV::Element value;
    /// The value is one more item for a list. Long lists arrive as a first part and such items.
    bool append;
};

/// One command on its way through a cluster.
class Invocation {
public:
    Invocation(CommandId commandId, TLV::Element commandFields, const Subject& invoker,
               Session* invokingSession, TLV::Writer& response)
        : command(commandId),
          fields(commandFields),
          subject(invoker),
          session(invokingSession),
          mResponse(response) {}

    /// Answers with a command instead of a status. Write its fields to the writer, whose
    /// structure is already open and is ended for you, and return Status::kSuccess.
    TLV::Writer& Respond(CommandId response) {
        mResponseId = response;
        return mResponse;
    }

    /// Fails with one of the cluster's own codes: `return call.Fail(kBusy);`
    Status Fail(uint8_t clusterStatus) {
        mClusterStatus = clusterStatus;
        return Status::kFailure;
    }

    std::optional<CommandId> ResponseId() const { return mResponseId; }
    std::optional<uint8_t> ClusterStatus() const { return mClusterStatus; }

    const CommandId command;
    /// A structure, or absent. Missing or mistyped fields call for Status::kInvalidCommand.
    const TLV::Element fields;
    const Subject subject;
    /// Null for a command that was sent to a group.
    Session* const session;

private:
    TLV::Writer& mResponse;
    std::optional<CommandId> mResponseId;
    std::optional<uint8_t> mClusterStatus;
};

/// The server of one cluster on one endpoint.
///
/// A request reaches it only after all that the node's tables can decide: the path exists, the
/// subject has the privilege, a timed command was timed, a fabric-scoped one has a fabric. Stored
/// and global attributes are served by the data model and never reach Read() or Write().
class Cluster {
public:
    constexpr Cluster(EndpointId endpoint, ClusterId id) : mEndpoint(endpoint), mId(id) {}

    EndpointId Endpoint() const { return mEndpoint; }
    ClusterId Id() const { return mId; }

    /// Runs once, when the stored attributes have been restored.
    virtual void Init() {}

    /// Writes an external attribute's value as one element tagged TLV::kAnonymous. A list is
    /// written whole; the interaction model splits it over messages where it must.
    virtual Status Read(const ReadRequest&, TLV::Writer&) { return Status::kFailure; }

    /// Takes a new value for an external attribute. On success the change is reported for you.
    virtual Status Write(const WriteRequest&) { return Status::kFailure; }

    virtual Status Invoke(Invocation&) { return Status::kFailure; }

    /// A stored attribute has a new value, from whichever side.
    virtual void OnStoredChanged(AttributeId) {}

    /// Reports that an external attribute has a new value.
    void Changed(AttributeId attribute) const;

    /// A stored number or boolean. Null is all ones, to the attribute's size.
    uint64_t Stored(AttributeId attribute) const;
    Status Store(AttributeId attribute, uint64_t value) const;

protected:
    ~Cluster() = default;

private:
    EndpointId mEndpoint;
    ClusterId mId;
};

} // namespace chip::app
