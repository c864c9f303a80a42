/*
 * Runs the identify countdown of an endpoint, whose remaining seconds are a stored attribute. A
 * store leads to OnStoredChanged(), which sets a timer for one second, and the timer stores one
 * less, until 0 is reached.
 */
#include "platform/matter/clusters/identify.h"

#include "platform/matter/core/logging.h"
#include "platform/matter/model/data_model.h"
#include "platform/matter/system/layer.h"

namespace chip::app::Clusters {
namespace {

constexpr ClusterId kId = 0x0003;
enum : AttributeId {
    kIdentifyTime,
    kIdentifyType
};
enum : CommandId {
    kIdentify = 0x00,
    kTriggerEffect = 0x40
};

constexpr uint32_t kSecondMs = 1000;

void CountDown(System::Layer*, void* context) {
    const auto& identify = *static_cast<const Identify*>(context);
    // Storing is enough to keep the countdown going. A store of 0 cancels the timer, which keeps
    // this subtraction from going below 0.
    identify.Store(kIdentifyTime, identify.Stored(kIdentifyTime) - 1);
}

} // namespace

Identify::Identify(EndpointId endpoint, Callback onStart, Callback onStop, Type type)
    : Cluster(endpoint, kId), mOnStart(onStart), mOnStop(onStop), mType(type) {
    Model().Add(*this);
}

bool Identify::IsIdentifying(EndpointId endpoint) {
    return Model().Stored({endpoint, kId, kIdentifyTime}) > 0;
}

void Identify::Init() {
    Store(kIdentifyType, static_cast<uint8_t>(mType));
}

Status Identify::Invoke(Invocation& call) {
    if(call.command == kTriggerEffect) {
        // The application has no effects to show.
        const bool wellFormed =
            call.fields[0].Unsigned<uint8_t>() && call.fields[1].Unsigned<uint8_t>();
        return wellFormed ? Status::kSuccess : Status::kInvalidCommand;
    }
    const std::optional seconds = call.fields[0].Unsigned<uint16_t>();
    // A new time replaces one that is running, and 0 ends the identification at once.
    return seconds ? Store(kIdentifyTime, *seconds) : Status::kInvalidCommand;
}

void Identify::OnStoredChanged(AttributeId attribute) {
    if(attribute != kIdentifyTime) return;

    const bool active = Stored(kIdentifyTime) > 0;
    if(active) {
        LogFailure(LogModule::kDataModel, "Timing the identification",
                   System::SystemLayer().StartTimer(kSecondMs, CountDown, this));
    } else {
        System::SystemLayer().CancelTimer(CountDown, this);
    }
    // Callbacks run on a change of state, not on each second: 3, 2, 1, 0 calls mOnStart once and
    // mOnStop once.
    if(active != mActive) {
        mActive = active;
        (active ? mOnStart : mOnStop)(this);
    }
}

} // namespace chip::app::Clusters
