#include "platform/matter/interaction/readers.h"

#include "platform/matter/core/logging.h"
#include "platform/matter/interaction/reader.h"
#include "platform/matter/system/layer.h"

namespace chip::app {
namespace {

/// The pause before another try when no exchange is to be had.
constexpr uint32_t kRetryMs = 200;

constinit std::array<Reader, kMaxFabrics*(kSubscriptionsPerFabric + 1)> sReaders;

size_t CountOf(FabricIndex fabric) {
    size_t count = 0;
    for(const Reader& reader : sReaders) {
        if(reader.Peer().fabricIndex == fabric) count++;
    }
    return count;
}

/// A free reader, or else the oldest of the fabric that has most, the asking fabric's new one
/// counted in.
Reader& TakeReader(FabricIndex asking) {
    const auto unused = std::ranges::find(sReaders, false, &Reader::InUse);
    if(unused != sReaders.end()) return *unused;

    Reader& victim = *std::ranges::max_element(sReaders, {}, [asking](const Reader& reader) {
        const FabricIndex fabric = reader.Peer().fabricIndex;
        return std::pair(CountOf(fabric) + (fabric == asking), UINT64_MAX - reader.StartTime());
    });
    victim.Stop();
    return victim;
}

Status StartReader(Exchange& exchange, const Query& query,
                   std::optional<Reader::Intervals> intervals) {
    Report report;
    Refusals refusals;
    const Status status = report.Select(query, exchange.GetSubject(), refusals);
    if(status != Status::kSuccess) return status;
    if(intervals && !report.SelectsAnything()) return Status::kInvalidAction;

    TakeReader(exchange.GetSubject().fabricIndex).Start(exchange, report, refusals, intervals);
    return Status::kSuccess;
}

void StopSubscriptionsOf(const Subject& subscriber) {
    for(Reader& reader : sReaders) {
        const Subject peer = reader.Peer();
        if(reader.IsSubscription() && peer.fabricIndex == subscriber.fabricIndex &&
           peer.nodeId == subscriber.nodeId) {
            reader.Stop();
        }
    }
}

void SendDueReports(System::Layer*, void*);

void Schedule(uint32_t shortestDelayMs) {
    std::optional<Reader::Timestamp> first;
    for(const Reader& reader : sReaders) {
        const std::optional due = reader.DueTime();
        if(due && (!first || due < first)) first = due;
    }
    if(!first) return;

    const Reader::Timestamp now = System::Now();
    const auto delay = static_cast<uint32_t>(std::max(*first, now + shortestDelayMs) - now);
    LogFailure(LogModule::kInteractionModel, "Scheduling reports",
               System::SystemLayer().StartTimer(delay, SendDueReports, nullptr));
}

void SendDueReports(System::Layer*, void*) {
    for(Reader& reader : sReaders) {
        const std::optional due = reader.DueTime();
        if(due && *due <= System::Now()) reader.SendReport();
    }
    Schedule(kRetryMs);
}

} // namespace

Status HandleRead(Exchange& exchange, TLV::Element request) {
    return StartReader(exchange, {request[0], request[1], request[2], request[3], request[4]}, {});
}

Status HandleSubscribe(Exchange& exchange, TLV::Element request) {
    const std::optional keepOthers = request[0].Bool();
    const std::optional floor = request[1].Unsigned<uint16_t>();
    const std::optional ceiling = request[2].Unsigned<uint16_t>();
    if(!keepOthers || !floor || !ceiling || *floor > *ceiling) return Status::kInvalidAction;

    if(!*keepOthers) StopSubscriptionsOf(exchange.GetSubject());
    return StartReader(exchange, {request[3], request[4], request[5], request[7], request[8]},
                       Reader::Intervals{*floor, std::max<uint16_t>(*ceiling, 1)});
}

void ReportAttribute(size_t index) {
    for(Reader& reader : sReaders) {
        reader.OnAttributeChanged(index);
    }
    ScheduleReports();
}

void ReportEvent(const EventRecord& record) {
    for(Reader& reader : sReaders) {
        reader.OnEvent(record);
    }
    ScheduleReports();
}

void SendLastReports(FabricIndex fabric) {
    for(Reader& reader : sReaders) {
        if(reader.DueTime() && reader.Peer().fabricIndex == fabric) reader.SendReport();
    }
}

void StopReaders(SessionHandle session) {
    for(Reader& reader : sReaders) {
        if(reader.Handle() == session) reader.Stop();
    }
}

bool HasSubscription(SessionHandle session) {
    return std::ranges::any_of(sReaders, [session](const Reader& reader) {
        return reader.IsSubscription() && reader.Handle() == session;
    });
}

void ScheduleReports() {
    Schedule(0);
}

} // namespace chip::app
