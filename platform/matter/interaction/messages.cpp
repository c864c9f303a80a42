#include "platform/matter/interaction/messages.h"

#include "platform/matter/core/logging.h"
#include "platform/matter/core/versions.h"
#include "platform/matter/credentials/group_store.h"

namespace chip::app {
namespace {

constexpr TLV::Tag kRevisionTag = 0xFF;
constexpr size_t kRevisionSize = 3;

/// In an attribute path. Null means one more item for a list, and this node takes no other value.
constexpr TLV::Tag kListIndexTag = 5;

constinit std::array<uint8_t, kMaxPayloadSize> sMessage = {};

template <typename T>
bool ReadOptional(TLV::Element field, std::optional<T>& value) {
    value = field.Unsigned<T>();
    return value || !field;
}

} // namespace

Incoming::Incoming(const Message& message)
    : opcode(static_cast<Opcode>(message.opcode)), fields(TLV::Element::Parse(message.payload)) {
    if(message.protocol != Protocol::kInteractionModel || !fields.Is(TLV::Type::kStruct)) {
        fields = {};
    }
}

TLV::Writer StartMessage() {
    return TLV::Writer(sMessage).StartStruct().Reserve(kRevisionSize);
}

bool Send(Exchange& exchange, Opcode opcode, TLV::Writer& message) {
    message.Release(kRevisionSize).PutUnsigned(kRevisionTag, kInteractionModelRevision).End();
    const CHIP_ERROR error = message.Ok()
                                 ? exchange.Send(Protocol::kInteractionModel,
                                                 static_cast<uint8_t>(opcode), message.Encoded())
                                 : Error::kMessageTooLong;
    LogFailure(LogModule::kInteractionModel, "Sending", error);
    return !Failed(error);
}

bool SendStatus(Exchange& exchange, Status status) {
    if(status != Status::kSuccess) {
        LogDetail(LogModule::kInteractionModel, "Refusing a request with status 0x%02x",
                  static_cast<unsigned>(status));
    }
    if(exchange.GetSession().IsGroup()) return false;
    TLV::Writer message = StartMessage();
    message.PutUnsigned(0, static_cast<uint8_t>(status));
    return Send(exchange, Opcode::kStatusResponse, message);
}

std::optional<PathPattern> PathPattern::Read(PathKind kind, TLV::Element path) {
    const auto first = static_cast<TLV::Tag>(kind);
    PathPattern pattern;
    const bool valid = path.Is(TLV::Type::kList) && ReadOptional(path[first], pattern.endpoint) &&
                       ReadOptional(path[first + 1], pattern.cluster) &&
                       ReadOptional(path[first + 2], pattern.item);
    const TLV::Element listIndex =
        kind == PathKind::kAttribute ? path[kListIndexTag] : TLV::Element();
    pattern.append = listIndex.IsNull();
    return valid && (!listIndex || pattern.append) ? std::optional(pattern) : std::nullopt;
}

bool PathPattern::Matches(const ClusterInstance& instance) const {
    return (!endpoint || *endpoint == instance.endpoint->id) &&
           (!cluster || *cluster == instance.info->id);
}

bool PathPattern::Matches(const ClusterInstance& instance, uint32_t itemId) const {
    return Matches(instance) && (!item || *item == itemId);
}

void PutPath(TLV::Writer& out, TLV::Tag tag, PathKind kind, const PathPattern& path) {
    const auto first = static_cast<TLV::Tag>(kind);
    out.StartList(tag);
    if(path.endpoint) out.PutUnsigned(first, *path.endpoint);
    if(path.cluster) out.PutUnsigned(first + 1, *path.cluster);
    if(path.item) out.PutUnsigned(first + 2, *path.item);
    if(path.append) out.PutNull(kListIndexTag);
    out.End();
}

void PutPathStatus(TLV::Writer& out, TLV::Tag tag, PathKind kind, const PathPattern& path,
                   Status status, std::optional<uint8_t> clusterStatus) {
    PutPath(out.StartStruct(tag), 0, kind, path);
    out.StartStruct(1).PutUnsigned(0, static_cast<uint8_t>(status));
    if(clusterStatus) out.PutUnsigned(1, *clusterStatus);
    out.End().End();
}

bool IsAddressed(const ClusterInstance& instance, const PathPattern& path, const Subject& subject) {
    if(!path.Matches(instance)) return false;
    return subject.authMode != AuthMode::kGroup ||
           Credentials::GroupData()
               .Of(subject.fabricIndex)
               .HasMember(subject.groupId, instance.endpoint->id);
}

bool IsActionPath(const std::optional<PathPattern>& path, const Subject& subject) {
    return path && path->cluster && path->item &&
           (path->endpoint || subject.authMode == AuthMode::kGroup);
}

} // namespace chip::app
