#include "platform/matter/interaction/engine.h"

#include "platform/matter/interaction/actions.h"
#include "platform/matter/interaction/readers.h"
#include "platform/matter/transport/exchange_manager.h"

namespace chip::app {
namespace {

/// A write or a command. It outlives its first message if that is a timed request or a first chunk.
class Transaction final : private ExchangeDelegate {
public:
    bool IsWaiting() const { return mWaiting; }

    Status Begin(Exchange& exchange, const Incoming& request) {
        mDeadline.reset();
        mOpenList = nullptr;
        mChunked = false;
        return request.opcode == Opcode::kTimedRequest ? BeginTimed(exchange, request.fields)
                                                       : Perform(exchange, request);
    }

private:
    Status BeginTimed(Exchange& exchange, TLV::Element request) {
        const std::optional timeoutMs = request[0].Unsigned<uint16_t>();
        if(!timeoutMs) return Status::kInvalidAction;
        if(SendStatus(exchange, Status::kSuccess)) {
            mDeadline = System::Now() + *timeoutMs;
            Await(exchange, *timeoutMs);
        }
        return Status::kSuccess;
    }

    Status Perform(Exchange& exchange, const Incoming& request) {
        const bool isWrite = request.opcode == Opcode::kWriteRequest;
        const bool isInvoke = request.opcode == Opcode::kInvokeRequest && !mChunked;
        const std::optional timed = request.fields[kTimedRequestFlag].Bool();
        if(!(isWrite || isInvoke) || !timed) return Status::kInvalidAction;
        if(mDeadline && System::Now() > *mDeadline) return Status::kTimeout;
        if(*timed != mDeadline.has_value()) return Status::kTimedRequestMismatch;
        if(isInvoke) return HandleInvoke(exchange, request.fields, *timed);

        const Status status = HandleWrite(exchange, request.fields, mOpenList);
        mChunked = request.fields[kMoreWritesFlag].Bool() == true;
        if(status == Status::kSuccess && mChunked && !exchange.GetSession().IsGroup()) {
            Await(exchange, 0);
        }
        return status;
    }

    void Await(Exchange& exchange, uint32_t extraMs) {
        mWaiting = true;
        exchange.Await(*this, Exchange::kUsualProcessingMs + extraMs);
    }

    void OnMessage(Exchange& exchange, const Message& message) override {
        mWaiting = false;
        const Status status = Perform(exchange, Incoming(message));
        if(status != Status::kSuccess) SendStatus(exchange, status);
    }

    void OnFailure(Exchange&) override { mWaiting = false; }

    std::optional<System::Clock::Timestamp> mDeadline;
    const Attribute* mOpenList = nullptr;
    bool mChunked = false;
    bool mWaiting = false;
};

class Engine final : public ProtocolHandler,
                     public SessionTable::Listener,
                     public FabricTable::Delegate {
    void OnRequest(Exchange& exchange, const Message& message) override {
        const Incoming request(message);
        // A status that belongs to nothing is not answered with another.
        if(request.opcode == Opcode::kStatusResponse) return;
        const Status status = Dispatch(exchange, request);
        if(status != Status::kSuccess) SendStatus(exchange, status);
    }

    Status Dispatch(Exchange& exchange, const Incoming& request) {
        if(!exchange.GetSession().IsGroup()) {
            if(request.opcode == Opcode::kReadRequest) return HandleRead(exchange, request.fields);
            if(request.opcode == Opcode::kSubscribeRequest) {
                return HandleSubscribe(exchange, request.fields);
            }
        }
        const auto unused = std::ranges::find(mTransactions, false, &Transaction::IsWaiting);
        return unused == mTransactions.end() ? Status::kBusy : unused->Begin(exchange, request);
    }

    void OnSessionClosed(SessionHandle session) override { StopReaders(session); }
    bool IsNeeded(SessionHandle session) const override { return HasSubscription(session); }

    void OnFabricRemoved(const FabricTable&, FabricIndex fabric) override {
        Events().RemoveFabric(fabric);
    }

    std::array<Transaction, ExchangeManager::kMaxExchanges> mTransactions = {};
};

constinit Engine sEngine;

} // namespace

CHIP_ERROR StartInteractionModel() {
    Events().Init(ReportEvent);
    CHIP_TRY(Model().Init(ReportAttribute));
    Exchanges().SetHandler(Protocol::kInteractionModel, sEngine);
    Sessions().AddListener(sEngine);
    return Fabrics().AddFabricDelegate(&sEngine);
}

} // namespace chip::app
