/*
 * Switches the light and runs its two countdowns, both held in stored attributes: the on time
 * while it is on, the off wait time while it is off. Commands enter through Invoke() and mostly
 * end in Switch(), which brings the countdowns in line with the new state. KeepCounting() sets a
 * timer for one tick, and CountDown() takes that tick off and calls it again.
 */
#include "platform/matter/clusters/on_off.h"

#include "platform/matter/clusters/servers.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/model/data_model.h"
#include "platform/matter/system/layer.h"

namespace chip::app::Clusters {
namespace {

enum : AttributeId {
    kGlobalSceneControl = 0x4000,
    kOnTime,
    kOffWaitTime,
    kStartUpOnOff
};
enum : CommandId {
    kOffWithEffect = 0x40,
    kOnWithRecallGlobalScene,
    kOnWithTimedOff
};

/// OnTime and OffWaitTime count tenths of a second, unless one of them is kForever.
constexpr uint32_t kTickMs = 100;
constexpr uint64_t kForever = 0xFFFF;

constexpr uint8_t kAcceptOnlyWhenOn = 1 << 0;

} // namespace

namespace OnOff::Attributes::StartUpOnOff {

Status Set(EndpointId endpoint, StartUpOnOffEnum value) {
    return Model().Store({endpoint, kId, kStartUpOnOff}, static_cast<uint8_t>(value));
}

Status SetNull(EndpointId endpoint) {
    // This value means null. It matches none of the modes in Init(), so the stored state stays.
    return Model().Store({endpoint, kId, kStartUpOnOff}, UINT8_MAX);
}

} // namespace OnOff::Attributes::StartUpOnOff

OnOffServer& OnOffServer::Instance() {
    static constinit OnOffServer server(kLightEndpointId, OnOff::kId);
    return server;
}

Status OnOffServer::getOnOffValue(EndpointId endpoint, bool* value) const {
    if(endpoint != Endpoint()) return Status::kUnsupportedEndpoint;
    *value = IsOn();
    return Status::kSuccess;
}

Status OnOffServer::setOnOffValue(EndpointId endpoint, CommandId command) {
    if(endpoint != Endpoint()) return Status::kUnsupportedEndpoint;
    return Switch(command == OnOff::kToggle ? !IsOn() : command == OnOff::kOn);
}

void OnOffServer::Init() {
    using Mode = OnOff::StartUpOnOffEnum;
    const auto mode = static_cast<Mode>(Stored(kStartUpOnOff));
    // Stores the state directly, as Switch() would also change the countdowns and the scene flag.
    if(mode == Mode::kOff || mode == Mode::kOn) Store(OnOff::kOnOff, mode == Mode::kOn);
    if(mode == Mode::kToggle) Store(OnOff::kOnOff, !IsOn());
}

Status OnOffServer::Invoke(Invocation& call) {
    switch(call.command) {
    case kOffWithEffect:
        // A plain switch cannot fade, so every effect is to go off.
        if(!call.fields[0].Unsigned<uint8_t>() || !call.fields[1].Unsigned<uint8_t>()) {
            return Status::kInvalidCommand;
        }
        Store(kGlobalSceneControl, false);
        return Switch(false);
    case kOnWithRecallGlobalScene:
        // Going on sets the flag, so a second recall in a row changes nothing.
        return Stored(kGlobalSceneControl) ? Status::kSuccess : Switch(true);
    case kOnWithTimedOff:
        return OnWithTimedOff(call.fields);
    default:
        return setOnOffValue(Endpoint(), call.command);
    }
}

Status OnOffServer::Switch(bool on) {
    if(on) {
        // Without an on time, a leftover wait ends here. OnWithTimedOff() therefore stores its on
        // time before it calls this.
        if(Stored(kOnTime) == 0) Store(kOffWaitTime, 0);
        Store(kGlobalSceneControl, true);
    } else {
        Store(kOnTime, 0);
        // The off wait time is kept and counts on from here. By the next tick the off state below
        // is stored.
        KeepCounting();
    }
    return Store(OnOff::kOnOff, on);
}

Status OnOffServer::OnWithTimedOff(TLV::Element fields) {
    const std::optional control = fields[0].Unsigned<uint8_t>();
    const std::optional onTime = fields[1].Unsigned<uint16_t>();
    const std::optional offWaitTime = fields[2].Unsigned<uint16_t>();
    if(!control || !onTime || !offWaitTime) return Status::kInvalidCommand;
    if((*control & kAcceptOnlyWhenOn) != 0 && !IsOn()) return Status::kSuccess;

    if(!IsOn() && Stored(kOffWaitTime) > 0) {
        // Somebody has just switched the light off, and a sensor must not switch it on again.
        Store(kOffWaitTime, std::min<uint64_t>(Stored(kOffWaitTime), *offWaitTime));
    } else {
        // The longer time wins: with 300 left, a request for 100 keeps 300.
        Store(kOnTime, std::max<uint64_t>(Stored(kOnTime), *onTime));
        Switch(true);
        // Comes after Switch(), which would clear the wait if the on time is 0.
        Store(kOffWaitTime, *offWaitTime);
    }
    KeepCounting();
    return Status::kSuccess;
}

void OnOffServer::KeepCounting() {
    if(Stored(kOnTime) == 0 && Stored(kOffWaitTime) == 0) return;
    // A kForever in either attribute holds both countdowns.
    if(Stored(kOnTime) == kForever || Stored(kOffWaitTime) == kForever) return;
    LogFailure(LogModule::kDataModel, "Timing the light",
               System::SystemLayer().StartTimer(
                   kTickMs, System::Call<OnOffServer, &OnOffServer::CountDown>, this));
}

void OnOffServer::CountDown() {
    // The count that fits the state goes down, and the other one rests.
    const AttributeId running = IsOn() ? kOnTime : kOffWaitTime;
    const uint64_t left = Stored(running);
    if(left == 0 || left == kForever) return;

    Store(running, left - 1);
    // The on time has run out. Clearing the wait lets a sensor switch the light on again at once,
    // and KeepCounting() then finds both counts at 0 and sets no timer.
    if(left == 1 && running == kOnTime) {
        Store(kOffWaitTime, 0);
        Store(OnOff::kOnOff, false);
    }
    KeepCounting();
}

} // namespace chip::app::Clusters
