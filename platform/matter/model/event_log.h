#pragma once

#include <array>

#include "platform/matter/core/span.h"
#include "platform/matter/model/cluster.h"
#include "platform/matter/system/clock.h"

namespace chip::app {

using EventNumber = uint64_t;

enum class EventPriority : uint8_t {
    kInfo = 1,
    kCritical = 2,
};

/// Room for the fields of the largest event, which carries an access control entry.
using EventBuffer = std::array<uint8_t, 128>;

struct EventRecord {
    TLV::Element Fields() const { return TLV::Element::Parse(std::span(buffer).first(size)); }

    EventNumber number;
    System::Clock::Timestamp time;
    /// The event's place in Model().Events().
    uint8_t kind;
    EventPriority priority;
    /// The only fabric that may see the event, or kUndefinedFabricIndex if all may.
    FabricIndex fabric;
    uint8_t size;
    EventBuffer buffer;
};

/// The latest events, in memory. When it is full, the oldest of the least important one goes.
class EventLog {
public:
    using Observer = void (*)(const EventRecord& record);

    void Init(Observer observer);

    /// `fields` holds one anonymous structure.
    void Raise(const Cluster& source, EventId id, EventPriority priority, const TLV::Writer& fields,
               FabricIndex fabric = kUndefinedFabricIndex);

    /// Raises an event for all fabrics whose only field, if it has one, is a number.
    void Raise(const Cluster& source, EventId id, EventPriority priority,
               std::optional<uint32_t> field);

    /// Forgets what only this fabric may see, since its index will be given to another.
    void RemoveFabric(FabricIndex fabric);

    /// In the order of their numbers.
    std::span<const EventRecord> Records() const { return {mRecords.data(), mCount}; }

private:
    std::array<EventRecord, 16> mRecords{};
    size_t mCount = 0;
    EventNumber mNextNumber = 0;
    Observer mObserver = nullptr;
};

EventLog& Events();

} // namespace chip::app
