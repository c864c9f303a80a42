#include "platform/matter/interaction/actions.h"

namespace chip::app {
namespace {

constexpr TLV::Tag kWritesTag = 2;
enum WriteField : TLV::Tag {
    kDataVersion,
    kPath,
    kValue
};

/// As many as have room for their statuses in one response.
constexpr size_t kMaxWrites = (kMaxPayloadSize - 8) / kMaxPathStatusSize;

std::optional<PathPattern> PathOf(TLV::Element write) {
    return PathPattern::Read(PathKind::kAttribute, write[kPath]);
}

bool IsWellFormed(TLV::Element write, const Subject& subject) {
    return IsActionPath(PathOf(write), subject) && write[kValue];
}

Status WriteAttribute(const Attribute& attribute, TLV::Element write, bool append,
                      const Subject& subject, const Attribute*& openList) {
    const AttributeInfo& info = *attribute.info;
    if(!info.Has(AttributeInfo::kWritable)) return Status::kUnsupportedWrite;
    if(info.Has(AttributeInfo::kFabricScoped) && subject.fabricIndex == kUndefinedFabricIndex) {
        return Status::kUnsupportedAccess;
    }

    if(!append || openList != &attribute) {
        openList = nullptr;
        if(!attribute.cluster->Allows(subject, info.write)) return Status::kUnsupportedAccess;
        if(write[kDataVersion] &&
           write[kDataVersion].Unsigned() != attribute.cluster->dataVersion) {
            return Status::kDataVersionMismatch;
        }
        openList = &attribute;
    }
    return Model().Write(attribute, {info.id, subject, write[kValue], append});
}

Status Write(TLV::Element write, const PathPattern& path, const Subject& subject,
             const Attribute*& openList) {
    Status status = Model().WhyNotFound(path.endpoint.value_or(kRootEndpointId), *path.cluster,
                                        Status::kUnsupportedAttribute);
    for(const Attribute& attribute : Model().Attributes()) {
        if(attribute.info->id == path.item && IsAddressed(*attribute.cluster, path, subject)) {
            status = WriteAttribute(attribute, write, path.append, subject, openList);
        }
    }
    return status;
}

} // namespace

Status HandleWrite(Exchange& exchange, TLV::Element request, const Attribute*& openList) {
    const Subject& subject = exchange.GetSubject();
    const TLV::Element writes = request[kWritesTag];
    if(!writes.Is(TLV::Type::kArray)) return Status::kInvalidAction;
    if(writes.Count() > kMaxWrites) return Status::kResourceExhausted;
    for(const TLV::Element write : writes) {
        if(!IsWellFormed(write, subject)) return Status::kInvalidAction;
    }

    TLV::Writer response = StartMessage();
    response.StartArray(0);
    for(const TLV::Element write : writes) {
        const PathPattern path = *PathOf(write);
        PutPathStatus(response, TLV::kAnonymous, PathKind::kAttribute, path,
                      Write(write, path, subject, openList));
    }
    if(!exchange.GetSession().IsGroup() && request[kSuppressResponseFlag].Bool() != true) {
        Send(exchange, Opcode::kWriteResponse, response.End());
    }
    return Status::kSuccess;
}

} // namespace chip::app
