#include "platform/matter/model/event_log.h"

#include <algorithm>

#include "platform/matter/core/logging.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/model/data_model.h"

namespace chip::app {
namespace {

/// The configuration manager's first counter that has never had another use.
constexpr uint32_t kRunCounter = 4;

constinit EventLog sLog;

} // namespace

EventLog& Events() {
    return sLog;
}

void EventLog::Init(Observer observer) {
    // Numbers must go on rising after a restart, so each run has a range of its own. The boot count
    // would not do: a factory reset erases it, and the node may be commissioned again in that run.
    DeviceLayer::ConfigurationManager& config = DeviceLayer::ConfigurationMgr();
    uint32_t run = 0;
    if(Failed(config.ReadPersistedStorageValue(kRunCounter, run))) run = 0;
    LogFailure(LogModule::kDataModel, "Counting the run",
               config.WritePersistedStorageValue(kRunCounter, run + 1));
    mNextNumber = EventNumber{run} << 32;
    mObserver = observer;
}

void EventLog::Raise(const Cluster& source, EventId id, EventPriority priority,
                     const TLV::Writer& fields, FabricIndex fabric) {
    const std::span kinds = Model().Events();
    const auto kind = std::ranges::find_if(kinds, [&](const Event& event) {
        return event.cluster->server == &source && event.info->id == id;
    });
    const ByteSpan encoded = fields.Encoded();
    if(kind == kinds.end() || encoded.empty() || encoded.size() > sizeof(EventBuffer)) {
        LogError(LogModule::kDataModel, "Dropping event %lx of cluster %lx", id, source.Id());
        return;
    }

    if(mCount == mRecords.size()) {
        const auto victim = std::ranges::min_element(mRecords, {}, &EventRecord::priority);
        std::copy(victim + 1, mRecords.end(), victim);
        mCount--;
    }
    EventRecord& record = mRecords[mCount++];
    record.number = mNextNumber++;
    record.time = System::Now();
    record.kind = static_cast<uint8_t>(kind - kinds.begin());
    record.priority = priority;
    record.fabric = fabric;
    record.size = static_cast<uint8_t>(encoded.size());
    std::ranges::copy(encoded, record.buffer.begin());
    if(mObserver) mObserver(record);
}

void EventLog::Raise(const Cluster& source, EventId id, EventPriority priority,
                     std::optional<uint32_t> field) {
    std::array<uint8_t, 8> buffer;
    TLV::Writer fields(buffer);
    fields.StartStruct();
    if(field) fields.PutUnsigned(0, *field);
    Raise(source, id, priority, fields.End());
}

void EventLog::RemoveFabric(FabricIndex fabric) {
    const auto end =
        std::remove_if(mRecords.begin(), mRecords.begin() + mCount,
                       [=](const EventRecord& record) { return record.fabric == fabric; });
    mCount = static_cast<size_t>(end - mRecords.begin());
}

} // namespace chip::app
