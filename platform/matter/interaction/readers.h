#pragma once

#include "platform/matter/interaction/messages.h"
#include "platform/matter/model/event_log.h"

/// All reads and subscriptions in progress.
namespace chip::app {

/// What every fabric can count on, besides one read.
inline constexpr size_t kSubscriptionsPerFabric = 3;

/// These answer the request themselves, unless they return another status than success.
Status HandleRead(Exchange& exchange, TLV::Element request);
Status HandleSubscribe(Exchange& exchange, TLV::Element request);

void ReportAttribute(size_t index);
void ReportEvent(const EventRecord& record);

/// Tells a fabric's subscribers their news at once, as it is the last chance.
void SendLastReports(FabricIndex fabric);

void StopReaders(SessionHandle session);

/// Whether a subscription is under way in the session.
bool HasSubscription(SessionHandle session);

/// Sets the timer for the subscription that is due first. Reports wait for that timer, so that
/// changes made together are reported together.
void ScheduleReports();

} // namespace chip::app
