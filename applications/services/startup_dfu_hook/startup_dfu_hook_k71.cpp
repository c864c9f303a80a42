#include "applications/services/input/input.h"
#include "applications/services/intercom/intercom.h"
#include "applications/services/startup_dfu_hook/startup_dfu_hook.h"
#include "applications/services/status_lights/status_lights.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/thread.h"

namespace {

constexpr uint32_t kStackSize = 1024;
constexpr KovaWait kWarningMs = 3000;

constexpr Color kWarningColor{.b = 0x00, .g = 0xA5, .r = 0xFF, .a = 0xFF};
constexpr Color kUpdateColor{.b = 0x00, .g = 0x00, .r = 0xFF, .a = 0xFF};
constexpr Color kOffColor{.b = 0x00, .g = 0x00, .r = 0x00, .a = 0xFF};

enum ThreadFlag : uint32_t {
    kStartReleased = 1 << 0,
    kLinkSynchronised = 1 << 1,
};

enum StartupDfuHookState : uint8_t {
    StartupDfuHookStateDfuWarn,
    StartupDfuHookStateDfuEnter,
    StartupDfuHookStateAbort,
    StartupDfuHookStateExit,
};

bool is_start_held(Input* input) {
    return input_get_absolute_state(input).buttons & InputButtonMaskStart;
}

bool wait_for_any(uint32_t flags, KovaWait timeout) {
    return !(kova_thread_flags_wait(flags, KovaFlagWaitAny, timeout) & KovaFlagError);
}

void startup_dfu_hook_input_events_callback(const void* message, void* thread_id) {
    const auto* event = static_cast<const InputCommonEvent*>(message);
    if(event->device == InputDeviceButton && event->button_event.button == InputButtonStart &&
       event->button_event.action == InputActionRelease) {
        kova_thread_flags_set(thread_id, kStartReleased);
    }
}

void startup_dfu_hook_intercom_events_callback(const void* message, void* thread_id) {
    if(intercom_event_is_synchronised(message)) kova_thread_flags_set(thread_id, kLinkSynchronised);
}

// Shows a state until it is over, and returns the next.
StartupDfuHookState show(StatusLights* lights, StartupDfuHookState state) {
    switch(state) {
    case StartupDfuHookStateDfuWarn:
        status_lights_run_preset(lights, StatusLightsPresetBlink, kWarningColor);
        return wait_for_any(kStartReleased | kLinkSynchronised, kWarningMs)
                   ? StartupDfuHookStateAbort
                   : StartupDfuHookStateDfuEnter;
    case StartupDfuHookStateDfuEnter:
        status_lights_run_preset(lights, StatusLightsPresetStaticColor, kUpdateColor);
        wait_for_any(kLinkSynchronised, KovaWaitForever);
        return StartupDfuHookStateAbort;
    default:
        status_lights_run_preset(lights, StatusLightsPresetOff, kOffColor);
        return StartupDfuHookStateExit;
    }
}

int32_t startup_dfu_hook_thread(void* context) {
    const KovaThreadId self = kova_thread_get_current_id();
    const kova::Record<KovaPubSub> input_events{RECORD_INPUT_EVENTS};
    KovaPubSubSubscription* input_subscription =
        kova_pubsub_subscribe(input_events, startup_dfu_hook_input_events_callback, self);
    const kova::Record<Intercom> intercom{RECORD_INTERCOM};
    KovaPubSubSubscription* link_subscription = kova_pubsub_subscribe(
        intercom_get_pubsub(intercom), startup_dfu_hook_intercom_events_callback, self);

    // Either may have changed before we subscribed.
    if(is_start_held(static_cast<Input*>(context)) && !intercom_is_in_sync(intercom)) {
        const kova::Record<StatusLights> lights{RECORD_STATUS_LIGHTS};
        StartupDfuHookState state = StartupDfuHookStateDfuWarn;
        while(state != StartupDfuHookStateExit) {
            state = show(lights, state);
        }
    }

    kova_pubsub_unsubscribe(intercom_get_pubsub(intercom), link_subscription);
    kova_pubsub_unsubscribe(input_events, input_subscription);
    kova_record_close(RECORD_INPUT);
    return 0;
}

void free_when_stopped(KovaThread* thread, KovaThreadState state, void*) {
    if(state == KovaThreadStateStopped) kova_thread_free(thread);
}

} // namespace

void startup_dfu_hook_on_system_start() {
    auto* input = static_cast<Input*>(kova_record_open(RECORD_INPUT));
    if(!is_start_held(input)) {
        kova_record_close(RECORD_INPUT);
        return;
    }
    KovaThread* thread =
        kova_thread_alloc_ex("StartupDfuHook", kStackSize, startup_dfu_hook_thread, input);
    kova_thread_set_state_callback(thread, free_when_stopped);
    kova_thread_start(thread);
}
