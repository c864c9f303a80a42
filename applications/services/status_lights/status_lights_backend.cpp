#include <cmath>
#include <memory>
#include <optional>

#include "applications/services/intercom/intercom.h"
#include "applications/services/status_lights/status_lights.h"
#include "applications/services/status_lights/status_lights_common_private.h"
#include "applications/services/status_lights/status_lights_preset_defs.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/event_loop_timer.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/record.h"
#include "lib/toolbox_k71/wire.h"
#include "targets/k71/kova_hal/kova_hal_pwm.h"

struct StatusLights {
    static constexpr uint32_t kQueueSize = 8;

    KovaEventLoop* event_loop = kova_event_loop_alloc();
    kova::Queue<StatusLightsCommand> command_queue{kQueueSize}; ///< Holds only valid commands.
    KovaEventLoopTimer* timer = nullptr;
    Intercom* intercom = nullptr;
    IntercomChannel* intercom_ch = nullptr;
    IntercomRxPatience rx_patience;
    const StatusLightsPresetBase* preset_api = nullptr; ///< Null while the light is off.
    /// The running preset's state, which goes back to its preset when it is replaced.
    StatusLightsPresetState preset_state{nullptr, nullptr};
    Color active_color{}; ///< The last step's colour, before the brightness is applied.
    float brightness = 1.0F;
};

namespace {

constexpr char TAG[] = "StatusLights";

constexpr float kGamma = 2.08F;
constexpr uint32_t kLinkSynchronised = 1 << 0;

// The factor is from 0 to 1, so the result needs no clamping.
uint8_t status_lights_scale_component(uint8_t component, float factor) {
    return static_cast<uint8_t>(std::lround(component * factor));
}

Color status_lights_apply_brightness(Color color, float brightness) {
    const float factor = std::pow(brightness, kGamma);
    return {.b = status_lights_scale_component(color.b, factor),
            .g = status_lights_scale_component(color.g, factor),
            .r = status_lights_scale_component(color.r, factor),
            .a = color.a};
}

void show_active_color(const StatusLights* instance) {
    const Color color =
        status_lights_apply_brightness(instance->active_color, instance->brightness);
    kova_hal_pwm_set_rgb(color.r, color.g, color.b);
}

void status_lights_run_pattern(void* context) {
    auto* instance = static_cast<StatusLights*>(context);
    instance->preset_api->run(instance->preset_state.get(), &instance->active_color);
    show_active_color(instance);
}

void status_lights_do_run_preset(StatusLights* instance, const StatusLightsCommand& command) {
    if(instance->preset_api) {
        instance->preset_state.reset();
        kova_event_loop_timer_stop(instance->timer);
    }

    instance->preset_api = status_lights_preset_list[command.as_run_preset.preset];
    if(!instance->preset_api) {
        kova_hal_pwm_stop();
        return;
    }
    kova_hal_pwm_start();
    instance->preset_state = instance->preset_api->alloc(&command.as_run_preset.color);
    kova_event_loop_timer_start(instance->timer, instance->preset_api->period_ms);
    status_lights_run_pattern(instance);
}

void status_lights_do_set_brightness(StatusLights* instance, const StatusLightsCommand& command) {
    instance->brightness = command.as_set_brightness.brightness;
    if(instance->preset_api) show_active_color(instance);
}

using CommandHandler = void (*)(StatusLights* instance, const StatusLightsCommand& command);

constexpr std::array<CommandHandler, StatusLightsCommandIdsCount> command_handlers = {
    status_lights_do_run_preset,
    status_lights_do_set_brightness,
};

void status_lights_message_queue_callback(KovaEventLoopObject*, void* context) {
    auto* instance = static_cast<StatusLights*>(context);
    if(const std::optional command = instance->command_queue.get(0)) {
        command_handlers[command->id](instance, *command);
    }
}

bool is_valid(const StatusLightsCommand& command) {
    switch(command.id) {
    case StatusLightsCommandIdRunPreset:
        return command.as_run_preset.preset < StatusLightsPresetsCount;
    case StatusLightsCommandIdSetBrightness:
        // NaN fails both comparisons.
        return command.as_set_brightness.brightness >= 0.0F &&
               command.as_set_brightness.brightness <= 1.0F;
    default:
        return false;
    }
}

void status_lights_intercom_rx_callback(const void* data, size_t data_size, void* context) {
    const std::optional command = wire::read<StatusLightsCommand>(data, data_size);
    if(!command || !is_valid(*command)) {
        KOVA_LOG_W(TAG, "Ignoring an invalid command of %zu bytes", data_size);
        return;
    }

    // Our thread takes no commands while its announcement waits for a host that is not reading.
    auto* instance = static_cast<StatusLights*>(context);
    const auto put = [&](KovaWait timeout) {
        return instance->command_queue.put(*command, timeout);
    };
    if(!instance->rx_patience.offer(put)) KOVA_LOG_W(TAG, "Dropping a command: the queue is full");
}

// A subscriber may not use the link, so opening the channel is left to our own thread.
void status_lights_intercom_events_callback(const void* message, void* context) {
    if(intercom_event_is_synchronised(message)) {
        kova_event_loop_set_custom_event(static_cast<StatusLights*>(context)->event_loop,
                                         kLinkSynchronised);
    }
}

void status_lights_event_callback(uint32_t events, void* context) {
    auto* instance = static_cast<StatusLights*>(context);
    if(events & kLinkSynchronised) {
        instance->intercom_ch =
            intercom_channel_open(instance->intercom, IntercomChannelIdStatusLights,
                                  status_lights_intercom_rx_callback, instance);
    }
}

/// Built at the service's start, it lives until the power goes.
constinit std::optional<StatusLights> status_lights;

StatusLights* status_lights_alloc() {
    kova_check(!status_lights);
    StatusLights* const instance = &status_lights.emplace();
    kova_event_loop_set_custom_event_callback(instance->event_loop, status_lights_event_callback,
                                              instance);
    kova_event_loop_subscribe_message_queue(instance->event_loop, instance->command_queue.handle(),
                                            KovaEventLoopEventIn,
                                            status_lights_message_queue_callback, instance);
    instance->timer = kova_event_loop_timer_alloc(instance->event_loop, status_lights_run_pattern,
                                                  KovaEventLoopTimerTypePeriodic, instance);

    instance->intercom = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
    kova_pubsub_subscribe(intercom_get_pubsub(instance->intercom),
                          status_lights_intercom_events_callback, instance);
    if(intercom_is_in_sync(instance->intercom)) {
        kova_event_loop_set_custom_event(instance->event_loop, kLinkSynchronised);
    }

    kova_record_create(RECORD_STATUS_LIGHTS, instance);
    return instance;
}

} // namespace

void status_lights_run_preset(StatusLights* instance, StatusLightsPreset preset, Color color) {
    kova_check(instance && preset < StatusLightsPresetsCount);
    kova_check(instance->command_queue.put(
        {.as_run_preset = {preset, color}, .id = StatusLightsCommandIdRunPreset}));
}

int32_t status_lights_srv(void*) {
    kova_event_loop_run(status_lights_alloc()->event_loop);
    return 0;
}
