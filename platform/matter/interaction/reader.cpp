#include "platform/matter/interaction/reader.h"

#include <utility>

#include "platform/matter/core/logging.h"
#include "platform/matter/crypto/primitives.h"
#include "platform/matter/interaction/readers.h"
#include "platform/matter/transport/exchange_manager.h"

namespace chip::app {
namespace {

constexpr TLV::Tag kSubscriptionIdTag = 0;
constexpr TLV::Tag kMaxIntervalTag = 2;
constexpr TLV::Tag kMoreChunksTag = 3;
constexpr TLV::Tag kSuppressResponseTag = 4;
constexpr size_t kFlagSize = 2;

} // namespace

void Reader::Start(Exchange& exchange, const Report& report, const Refusals& refusals,
                   std::optional<Intervals> intervals) {
    mReport = report;
    mStartTime = System::Now();
    mSession = exchange.GetSession().handle;
    mSubscriptionId = Crypto::Random<uint32_t>();
    mIntervals = intervals;
    mEstablished = false;
    SendChunk(exchange, refusals);
}

void Reader::Stop() {
    if(IsSubscription() && mEstablished) {
        LogProgress(LogModule::kInteractionModel, "Subscription %08lx ended", mSubscriptionId);
    }
    mState = State::kFree;
    if(Exchange* exchange = std::exchange(mExchange, nullptr)) exchange->Close();
}

Subject Reader::Peer() const {
    const Session* session = InUse() ? Sessions().Find(mSession) : nullptr;
    return session ? session->subject : Subject{};
}

void Reader::OnAttributeChanged(size_t index) {
    if(InUse()) mReport.OnAttributeChanged(index);
}

void Reader::OnEvent(const EventRecord& record) {
    if(InUse()) mReport.OnEvent(record, Peer().fabricIndex);
}

std::optional<Reader::Timestamp> Reader::DueTime() const {
    if(mState != State::kIdle) return std::nullopt;
    const Timestamp seconds =
        mReport.HasNews() ? mIntervals->minimumSeconds : mIntervals->maximumSeconds;
    return mLastReportTime + seconds * 1000;
}

void Reader::SendReport() {
    mExchange = Exchanges().Open(mSession);
    if(!mExchange) return;
    mLastReportTime = System::Now();
    SendChunk(*mExchange, {});
}

void Reader::SendChunk(Exchange& exchange, const Refusals& refusals) {
    TLV::Writer message = StartMessage();
    if(mIntervals) message.PutUnsigned(kSubscriptionIdTag, mSubscriptionId);
    const Report::Chunk chunk =
        mReport.Write(message.Reserve(kFlagSize), exchange.GetSubject(), refusals);
    message.Release(kFlagSize);

    const bool endsRead = chunk.isLast && !mIntervals;
    if(!chunk.isLast) {
        mState = State::kChunk;
        message.PutBool(kMoreChunksTag, true);
    } else if(endsRead || (chunk.isEmpty && mState == State::kIdle)) {
        mState = State::kUnanswered;
        message.PutBool(kSuppressResponseTag, true);
    } else {
        mState = State::kLastChunk;
    }

    if(!Send(exchange, Opcode::kReportData, message) || endsRead) return Stop();
    mExchange = &exchange;
    exchange.Await(*this);
}

void Reader::OnMessage(Exchange& exchange, const Message& message) {
    mExchange = nullptr;
    const Incoming answer(message);
    if(answer.opcode != Opcode::kStatusResponse || !answer.fields) {
        SendStatus(exchange, Status::kInvalidAction);
        Stop();
    } else if(answer.fields[0].Unsigned() != static_cast<uint64_t>(Status::kSuccess)) {
        Stop();
    } else if(mState == State::kChunk) {
        SendChunk(exchange, {});
    } else if(mEstablished) {
        Rest();
    } else {
        Establish(exchange);
    }
}

void Reader::OnFailure(Exchange&) {
    mExchange = nullptr;
    Stop();
}

void Reader::OnAcknowledged(Exchange& exchange) {
    if(mState != State::kUnanswered) return;
    mExchange = nullptr;
    exchange.Close();
    Rest();
}

void Reader::Establish(Exchange& exchange) {
    TLV::Writer message = StartMessage();
    message.PutUnsigned(kSubscriptionIdTag, mSubscriptionId);
    message.PutUnsigned(kMaxIntervalTag, mIntervals->maximumSeconds);
    if(!Send(exchange, Opcode::kSubscribeResponse, message)) return Stop();

    LogProgress(LogModule::kInteractionModel, "Subscription %08lx reports every %u to %u s",
                mSubscriptionId, mIntervals->minimumSeconds, mIntervals->maximumSeconds);
    mEstablished = true;
    mLastReportTime = System::Now();
    Rest();
}

void Reader::Rest() {
    mState = State::kIdle;
    ScheduleReports();
}

} // namespace chip::app
