/*
 * Brings up the layers of the stack in order and runs everything else through one kind of event.
 * Work and lambdas are wrapped in a ChipDeviceEvent and posted through the derived class, and
 * DispatchEvent later calls them or passes the event on to the connectivity manager and the
 * registered handlers. The functions in PlatformEventing give the system layer the same queue,
 * timer and lock. Apart from the handler list, the delegate and the initialised flag, the state
 * lives in the derived class.
 */
#include "platform/matter/device/platform_manager.h"

#include <cstdlib>

#include "lib/kova/core/check.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/crypto/primitives.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/device/connectivity_manager.h"
#include "platform/matter/inet/udp.h"
#include "platform/matter/system/layer.h"

namespace chip::DeviceLayer {
namespace {

/// Passes the result on, after logging it with `format` if it is a failure.
CHIP_ERROR Logged(CHIP_ERROR result, const char* format) {
    // `format` must hold exactly one conversion, a %lx for the code.
    if(Failed(result)) LogError(LogModule::kDeviceLayer, format, Code(result));
    return result;
}

// Seeds rand() from the random generator, so that its sequence differs from one start to the next.
CHIP_ERROR InitEntropy() {
    uint32_t seed = 0;
    CHIP_TRY(Crypto::DRBG_get_bytes(MutableBytesOf(seed)));
    srand(seed);
    return Error::kNone;
}

ChipDeviceEvent WorkEvent(WorkFunction function, intptr_t argument) {
    return {.type = DeviceEventType::kCallWorkFunct, .work = {function, argument}};
}

} // namespace

CHIP_ERROR PlatformManager::InitChipStack() {
    if(mInitialized) return Error::kNone;
    CHIP_TRY(_InitChipStack());
    // Set only after success, so a failed start can be tried again and then runs all its steps
    // anew.
    mInitialized = true;
    return Error::kNone;
}

// The first failure is logged and ends the sequence, so later layers can count on the earlier
// ones. UDP is handed the system layer, which must be up by then.
CHIP_ERROR PlatformManager::InitLayers() {
    System::Layer& layer = System::SystemLayer();
    CHIP_TRY(Logged(InitEntropy(), "Entropy initialization failed: %lx"));
    CHIP_TRY(Logged(layer.Init(), "SystemLayer initialization failed: %lx"));
    CHIP_TRY(Logged(ConfigurationMgr().Init(), "Configuration Manager initialization failed: %lx"));
    CHIP_TRY(Logged(Inet::UdpEndPoints().Init(layer), "UDP initialization failed: %lx"));
    return Logged(ConnectivityMgr().Init(), "Connectivity Manager initialization failed: %lx");
}

// For events whose loss the node could not recover from: a failed post stops the system, after the
// type and code have been logged.
void PlatformManager::PostEventOrDie(const ChipDeviceEvent& event) {
    const CHIP_ERROR result = PostEvent(event);
    if(!Failed(result)) return;
    LogError(LogModule::kDeviceLayer, "Failed to post event %d: %lx", static_cast<int>(event.type),
             Code(result));
    kova_crash("Matter event lost");
}

CHIP_ERROR PlatformManager::ScheduleWork(WorkFunction function, intptr_t argument) {
    return Logged(PostEvent(WorkEvent(function, argument)), "Failed to schedule work: %lx");
}

CHIP_ERROR PlatformManager::ScheduleBackgroundWork(WorkFunction function, intptr_t argument) {
    const ChipDeviceEvent event = WorkEvent(function, argument);
    return Logged(_PostBackgroundEvent(&event), "Failed to schedule background work: %lx");
}

CHIP_ERROR PlatformManager::AddEventHandler(EventHandler handler, intptr_t argument) {
    for(const Registration* known = mHandlers; known != nullptr; known = known->next) {
        // Both parts must match, so one function may be registered several times with different
        // arguments.
        if(known->handler == handler && known->argument == argument) return Error::kNone;
    }
    // Nothing here removes a registration, so whatever `argument` refers to must stay valid for as
    // long as events are dispatched.
    mHandlers = new Registration{handler, argument, mHandlers};
    return Error::kNone;
}

void PlatformManager::HandleServerStarted() {
    uint32_t version = 0;
    // The delegate is not told of the start if the version cannot be read.
    if(mDelegate != nullptr && !Failed(ConfigurationMgr().GetSoftwareVersion(version))) {
        mDelegate->OnStartUp(version);
    }
}

void PlatformManager::HandleServerShuttingDown() {
    if(mDelegate != nullptr) mDelegate->OnShutDown();
}

// Work, lambdas and kNoOp end inside the switch, and no handler sees them.
void PlatformManager::DispatchEvent(const ChipDeviceEvent& event) {
    switch(event.type) {
    case DeviceEventType::kNoOp:
        return;
    case DeviceEventType::kCallWorkFunct:
        return event.work.function(event.work.argument);
    case DeviceEventType::kChipLambdaEvent:
        return event.lambda();
    default:
        break;
    }

    ConnectivityMgr().OnPlatformEvent(event);
    // Types without bit 15 stop here, after the connectivity manager has seen them.
    // kDnssdRestartNeeded, 0x8013, has the bit and goes on.
    if(!event.IsPublic()) return;
    // The newest registration is called first. One that a handler adds during this walk goes in at
    // the head and first hears the next event.
    for(const Registration* known = mHandlers; known != nullptr; known = known->next) {
        known->handler(&event, known->argument);
    }
}

} // namespace chip::DeviceLayer

namespace chip::System::PlatformEventing {

using DeviceLayer::PlatformMgr;

CHIP_ERROR ScheduleLambda(const LambdaBridge& lambda) {
    // The event is a temporary that dies when the call returns, so the queue must hold a copy of
    // it, not the pointer that _PostEvent receives.
    return PlatformMgr().PostEvent(
        {.type = DeviceLayer::DeviceEventType::kChipLambdaEvent, .lambda = lambda});
}

CHIP_ERROR StartTimer(uint32_t delayMs) {
    return PlatformMgr().StartChipTimer(delayMs);
}

void AssertStackLocked() {
    // Checks the calling thread, so a lock held by another thread does not count.
    if(!PlatformMgr().IsChipStackLockedByCurrentThread()) kova_crash("Matter stack not locked");
}

} // namespace chip::System::PlatformEventing
