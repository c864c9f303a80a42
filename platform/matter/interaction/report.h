#pragma once

#include <bitset>

#include "platform/matter/core/bounded_list.h"
#include "platform/matter/interaction/messages.h"
#include "platform/matter/model/event_log.h"

namespace chip::app {

/// The parts that a read request and a subscribe request have in common.
struct Query {
    TLV::Element attributePaths;
    TLV::Element eventPaths;
    TLV::Element eventFilters;
    TLV::Element fabricFiltered;
    TLV::Element dataVersionFilters;
};

/// The concrete paths of a query that cannot be served. They all fit the first chunk of the answer.
struct Refusals {
    struct Refusal {
        EndpointId endpoint;
        Status status;
        ClusterId cluster;
        uint32_t item;
    };

    BoundedList<Refusal, 24> attributes;
    BoundedList<Refusal, 9> events;
};

/// What one reader wants, and how much of it has been sent.
///
/// The node's attributes are few and fixed, so paths are turned into a set of them at once. That
/// makes every report the same small size, however many paths were asked for.
class Report {
public:
    /// Anything but success refuses the query as a whole.
    Status Select(const Query& query, const Subject& subject, Refusals& refusals);

    /// Whether the query has matched anything that the subject may read.
    bool SelectsAnything() const { return mAttributes.any() || mEvents.any(); }

    void OnAttributeChanged(size_t index);
    void OnEvent(const EventRecord& record, FabricIndex readersFabric);

    /// Whether something has happened that is reason enough for a report.
    bool HasNews() const { return mUnsent.any() || mUrgent; }

    struct Chunk {
        bool isEmpty = true;
        bool isLast = true;
    };

    /// Writes as much as fits of what is unsent, as the two lists of a report message.
    Chunk Write(TLV::Writer& out, const Subject& subject, const Refusals& refusals);

private:
    Status SelectAttributes(TLV::Element path, const Subject& subject, Refusals& refusals);
    Status SelectEvents(TLV::Element path, const Subject& subject, Refusals& refusals);
    Status SkipKnownVersion(TLV::Element filter);

    // These return false when the message is full.
    bool WriteAttributes(TLV::Writer& out, const Subject& subject);
    bool WriteAttribute(TLV::Writer& out, const Attribute& attribute, const Subject& subject);
    bool WriteInParts(TLV::Writer& out, const Attribute& attribute, TLV::Element list);
    bool WriteEvents(TLV::Writer& out, const Subject& subject);

    std::bitset<kMaxAttributes> mAttributes;
    std::bitset<kMaxAttributes> mUnsent;
    std::bitset<kMaxEvents> mEvents;
    std::bitset<kMaxEvents> mUrgentEvents;
    EventNumber mNextEvent = 0;
    /// A report passes over the attributes once, in order. What changes behind it waits for the
    /// next.
    uint16_t mPosition = 0;
    /// How many parts have been sent of the long list at that position.
    uint16_t mPartsSent = 0;
    bool mUrgent = false;
    bool mFabricFiltered = false;
};

} // namespace chip::app
