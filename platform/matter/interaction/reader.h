#pragma once

#include "platform/matter/interaction/report.h"
#include "platform/matter/system/clock.h"

namespace chip::app {

/// One read or subscription, from its request to its end.
class Reader final : private ExchangeDelegate {
public:
    using Timestamp = System::Clock::Timestamp;

    struct Intervals {
        uint16_t minimumSeconds;
        uint16_t maximumSeconds;
    };

    /// Sends the first chunk of `report`. With `intervals`, it goes on as a subscription.
    void Start(Exchange& exchange, const Report& report, const Refusals& refusals,
               std::optional<Intervals> intervals);

    /// Ends it without a word to the peer.
    void Stop();

    void OnAttributeChanged(size_t index);
    void OnEvent(const EventRecord& record);

    /// When the next report is due. Empty unless this is a subscription between two reports.
    std::optional<Timestamp> DueTime() const;
    void SendReport();

    bool InUse() const { return mState != State::kFree; }
    bool IsSubscription() const { return InUse() && mIntervals; }
    SessionHandle Handle() const { return mSession; }
    Timestamp StartTime() const { return mStartTime; }

    /// An empty subject if the reader is not in use.
    Subject Peer() const;

private:
    enum class State : uint8_t {
        kFree,
        /// Waiting for the peer's status, after which more follows or the report is complete.
        kChunk,
        kLastChunk,
        /// Waiting only for an acknowledgement.
        kUnanswered,
        /// A subscription between two reports.
        kIdle,
    };

    void OnMessage(Exchange& exchange, const Message& message) override;
    void OnFailure(Exchange& exchange) override;
    void OnAcknowledged(Exchange& exchange) override;

    void SendChunk(Exchange& exchange, const Refusals& refusals);
    void Establish(Exchange& exchange);
    void Rest();

    Report mReport;
    Timestamp mStartTime = 0;
    Timestamp mLastReportTime = 0;
    Exchange* mExchange = nullptr;
    SessionHandle mSession = SessionHandle::kNone;
    uint32_t mSubscriptionId = 0;
    std::optional<Intervals> mIntervals;
    State mState = State::kFree;
    bool mEstablished = false;
};

} // namespace chip::app
