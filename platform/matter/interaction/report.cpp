#include "platform/matter/interaction/report.h"

namespace chip::app {
namespace {

constexpr TLV::Tag kAttributeReportsTag = 1;
constexpr TLV::Tag kEventReportsTag = 2;
constexpr TLV::Tag kIsUrgentTag = 4;

/// An item of either list holds a status or data.
enum ReportField : TLV::Tag {
    kStatus,
    kData
};

constexpr size_t kEmptyListSize = 3;
constexpr size_t kMaxRefusalSize = 2 + kMaxPathStatusSize;

/// A value up to this size fits a chunk of its own. A longer list is sent item by item.
constexpr size_t kMaxWholeValueSize = kMaxPayloadSize - 100;

/// The longest value is the list of trusted roots: one of each fabric and one that is being added,
/// each with its type and length.
constexpr size_t kMaxValueSize = 2 + (kMaxFabrics + 1) * (Credentials::kMaxCertificateSize + 3);

/// Where a cluster writes the attribute that is being reported.
constinit std::array<uint8_t, kMaxValueSize> sValue = {};

PathPattern PathOf(const Attribute& attribute, bool append = false) {
    const AttributePath path = attribute.Path();
    return {path.endpoint, path.cluster, path.attribute, append};
}

bool MaySee(const EventRecord& record, FabricIndex fabric) {
    return record.fabric == kUndefinedFabricIndex || record.fabric == fabric;
}

bool FitsWhole(TLV::Element value) {
    return value.Encoding().size() <= kMaxWholeValueSize;
}

bool CanBeSent(TLV::Element value) {
    if(!value.Is(TLV::Type::kArray)) return value && FitsWhole(value);
    for(const TLV::Element item : value) {
        if(!FitsWhole(item)) return false;
    }
    return true;
}

/// Keeps what was written to a copy of `out`, if all of it fitted.
bool Commit(TLV::Writer& out, const TLV::Writer& attempt) {
    if(attempt.Ok()) out = attempt;
    return attempt.Ok();
}

bool PutStatus(TLV::Writer& out, PathKind kind, const PathPattern& path, Status status) {
    TLV::Writer attempt = out;
    PutPathStatus(attempt.StartStruct(), kStatus, kind, path, status);
    return Commit(out, attempt.End());
}

void PutRefusals(TLV::Writer& out, PathKind kind, std::span<const Refusals::Refusal> refusals) {
    for(const Refusals::Refusal& refusal : refusals) {
        PutStatus(out, kind, {refusal.endpoint, refusal.cluster, refusal.item}, refusal.status);
    }
}

bool PutData(TLV::Writer& out, const Attribute& attribute, TLV::Element value, bool append) {
    TLV::Writer attempt = out;
    attempt.StartStruct().StartStruct(kData).PutUnsigned(0, attribute.cluster->dataVersion);
    PutPath(attempt, 1, PathKind::kAttribute, PathOf(attribute, append));
    return Commit(out, attempt.PutElement(2, value).End().End());
}

bool PutEvent(TLV::Writer& out, const Event& event, const EventRecord& record) {
    enum Field : TLV::Tag {
        kPath,
        kNumber,
        kPriority,
        kSystemTimestamp = 4,
        kFields = 7
    };
    TLV::Writer attempt = out;
    PutPath(attempt.StartStruct().StartStruct(kData), kPath, PathKind::kEvent,
            {event.cluster->endpoint->id, event.cluster->info->id, event.info->id});
    attempt.PutUnsigned(kNumber, record.number)
        .PutUnsigned(kPriority, static_cast<uint8_t>(record.priority))
        .PutUnsigned(kSystemTimestamp, record.time)
        .PutElement(kFields, record.Fields());
    return Commit(out, attempt.End().End());
}

/// Ends the list that was begun at `start`, or takes it back if it has stayed empty.
bool EndUnlessEmpty(TLV::Writer& out, const TLV::Writer& start) {
    const bool empty = out.End().Encoded().size() == start.Encoded().size() + kEmptyListSize;
    if(empty) out = start;
    return !empty;
}

/// Calls `select` with the index of every attribute or event that matches and may be read. A
/// wildcard passes over the others in silence; a concrete path is told why it gets nothing.
template <typename Item, typename List, typename Select>
Status Expand(std::span<const Item> items, const PathPattern& path, const Subject& subject,
              Status unknownItem, List& refusals, Select select) {
    bool exists = false;
    bool allowed = false;
    for(size_t i = 0; i < items.size(); i++) {
        if(!path.Matches(*items[i].cluster, items[i].info->id)) continue;
        exists = true;
        allowed = items[i].cluster->Allows(subject, items[i].info->read);
        if(allowed) select(i);
    }
    if(!path.IsConcrete() || allowed) return Status::kSuccess;

    const Status status = exists ? Status::kUnsupportedAccess
                                 : Model().WhyNotFound(*path.endpoint, *path.cluster, unknownItem);
    return refusals.Add({*path.endpoint, status, *path.cluster, *path.item})
               ? Status::kSuccess
               : Status::kPathsExhausted;
}

} // namespace

Status Report::Select(const Query& query, const Subject& subject, Refusals& refusals) {
    const bool hasPaths = query.attributePaths.Count() + query.eventPaths.Count() > 0;
    if(!hasPaths || !query.fabricFiltered.Bool()) return Status::kInvalidAction;
    mFabricFiltered = *query.fabricFiltered.Bool();

    for(const TLV::Element path : query.attributePaths) {
        const Status status = SelectAttributes(path, subject, refusals);
        if(status != Status::kSuccess) return status;
    }
    for(const TLV::Element path : query.eventPaths) {
        const Status status = SelectEvents(path, subject, refusals);
        if(status != Status::kSuccess) return status;
    }
    mUnsent = mAttributes;
    for(const TLV::Element filter : query.dataVersionFilters) {
        const Status status = SkipKnownVersion(filter);
        if(status != Status::kSuccess) return status;
    }
    for(const TLV::Element filter : query.eventFilters) {
        const std::optional minimum = filter[1].Unsigned();
        if(!minimum) return Status::kInvalidAction;
        mNextEvent = *minimum;
    }
    return Status::kSuccess;
}

Status Report::SelectAttributes(TLV::Element path, const Subject& subject, Refusals& refusals) {
    const std::optional pattern = PathPattern::Read(PathKind::kAttribute, path);
    if(!pattern || pattern->append) return Status::kInvalidAction;

    // Only a global attribute means the same in every cluster.
    const bool isGlobal = pattern->item >= 0xF000u && pattern->item <= 0xFFFEu;
    if(!pattern->cluster && pattern->item && !isGlobal) return Status::kInvalidAction;

    return Expand(Model().Attributes(), *pattern, subject, Status::kUnsupportedAttribute,
                  refusals.attributes, [this](size_t index) { mAttributes[index] = true; });
}

Status Report::SelectEvents(TLV::Element path, const Subject& subject, Refusals& refusals) {
    const std::optional pattern = PathPattern::Read(PathKind::kEvent, path);
    if(!pattern || (!pattern->cluster && pattern->item)) return Status::kInvalidAction;

    const bool urgent = path[kIsUrgentTag].Bool().value_or(false);
    return Expand(Model().Events(), *pattern, subject, Status::kUnsupportedEvent, refusals.events,
                  [this, urgent](size_t index) {
                      mEvents[index] = true;
                      if(urgent) mUrgentEvents[index] = true;
                  });
}

Status Report::SkipKnownVersion(TLV::Element filter) {
    const std::optional endpoint = filter[0][1].Unsigned<EndpointId>();
    const std::optional clusterId = filter[0][2].Unsigned<ClusterId>();
    const std::optional version = filter[1].Unsigned<uint32_t>();
    if(!endpoint || !clusterId || !version) return Status::kInvalidAction;

    const ClusterInstance* cluster = Model().Find(*endpoint, *clusterId);
    if(cluster && cluster->dataVersion == *version) {
        const std::span attributes = Model().Attributes();
        for(size_t i = 0; i < attributes.size(); i++) {
            if(attributes[i].cluster == cluster) mUnsent[i] = false;
        }
    }
    return Status::kSuccess;
}

void Report::OnAttributeChanged(size_t index) {
    if(!mAttributes[index]) return;
    mUnsent[index] = true;
    if(index == mPosition) mPartsSent = 0;
}

void Report::OnEvent(const EventRecord& record, FabricIndex readersFabric) {
    if(mUrgentEvents[record.kind] && MaySee(record, readersFabric)) mUrgent = true;
}

Report::Chunk Report::Write(TLV::Writer& out, const Subject& subject, const Refusals& refusals) {
    Chunk chunk;
    const size_t eventRoom = kEmptyListSize + refusals.events.size() * kMaxRefusalSize;

    TLV::Writer start = out.Reserve(eventRoom);
    PutRefusals(out.StartArray(kAttributeReportsTag), PathKind::kAttribute, refusals.attributes);
    chunk.isLast = WriteAttributes(out, subject);
    if(EndUnlessEmpty(out, start)) chunk.isEmpty = false;

    start = out.Release(eventRoom);
    PutRefusals(out.StartArray(kEventReportsTag), PathKind::kEvent, refusals.events);
    chunk.isLast = chunk.isLast && WriteEvents(out, subject);
    if(EndUnlessEmpty(out, start)) chunk.isEmpty = false;

    if(chunk.isLast) {
        mPosition = 0;
        mUrgent = false;
    }
    return chunk;
}

bool Report::WriteAttributes(TLV::Writer& out, const Subject& subject) {
    const std::span attributes = Model().Attributes();
    for(; mPosition < attributes.size(); mPosition++) {
        if(!mUnsent[mPosition]) continue;
        if(!WriteAttribute(out, attributes[mPosition], subject)) return false;
        mUnsent[mPosition] = false;
        mPartsSent = 0;
    }
    return true;
}

bool Report::WriteAttribute(TLV::Writer& out, const Attribute& attribute, const Subject& subject) {
    // A subscriber may have lost the privilege since it asked.
    if(!attribute.cluster->Allows(subject, attribute.info->read)) return true;

    TLV::Writer encoder(sValue);
    Status status = Model().Read(
        attribute, {attribute.info->id, subject.fabricIndex, mFabricFiltered}, encoder);
    const TLV::Element value = TLV::Element::Parse(encoder.Encoded());
    if(status == Status::kSuccess && !CanBeSent(value)) status = Status::kResourceExhausted;

    if(status != Status::kSuccess) {
        return PutStatus(out, PathKind::kAttribute, PathOf(attribute), status);
    }
    return FitsWhole(value) ? PutData(out, attribute, value, false)
                            : WriteInParts(out, attribute, value);
}

bool Report::WriteInParts(TLV::Writer& out, const Attribute& attribute, TLV::Element list) {
    static constexpr std::array kEmptyList = {static_cast<uint8_t>(TLV::Type::kArray),
                                              static_cast<uint8_t>(TLV::Type::kNone)};
    if(mPartsSent == 0) {
        if(!PutData(out, attribute, TLV::Element::Parse(kEmptyList), false)) return false;
        mPartsSent++;
    }
    size_t part = 1;
    for(const TLV::Element item : list) {
        if(part++ < mPartsSent) continue;
        if(!PutData(out, attribute, item, true)) return false;
        mPartsSent++;
    }
    return true;
}

bool Report::WriteEvents(TLV::Writer& out, const Subject& subject) {
    for(const EventRecord& record : Events().Records()) {
        if(record.number < mNextEvent) continue;
        const Event& event = Model().Events()[record.kind];
        const bool wanted = mEvents[record.kind] && MaySee(record, subject.fabricIndex) &&
                            event.cluster->Allows(subject, event.info->read);
        if(wanted && !PutEvent(out, event, record)) return false;
        mNextEvent = record.number + 1;
    }
    return true;
}

} // namespace chip::app
