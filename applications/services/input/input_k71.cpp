#include <array>
#include <atomic>
#include <optional>

#include "applications/services/input/input.h"
#include "applications/services/intercom/intercom.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/event_loop_timer.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/state.h"
#include "targets/k71/kova_hal/kova_hal_qei.h"

struct InputKeyState {
    const InputPin* pin;
    uint16_t debounce_count; ///< Climbs while the contact is closed, and falls while it is open.
    bool level;              ///< Whether it was last reported as pressed.
    bool held_at_start;
};

struct Input {
    static constexpr uint32_t kQueueSize = 32;

    KovaPubSub* event_pubsub = kova_pubsub_alloc();
    KovaEventLoop* event_loop = kova_event_loop_alloc();
    kova::Queue<InputCommonEvent> input_queue{kQueueSize};
    KovaEventLoopTimer* debounce_timer = nullptr;
    std::array<InputKeyState, input_pins_count> key_states{};
    Intercom* intercom_srv = nullptr;
    IntercomChannel* intercom_ch = nullptr; ///< Null until the link's first synchronisation.
    KovaState* absolute_state = kova_state_alloc(sizeof(InputAbsoluteState));
    std::atomic<uint32_t> dropped_count = 0;
};

namespace {

constexpr char TAG[] = "InputSrv";

/// Built at the service's start, it lives until the power goes.
constinit std::optional<Input> instance;

constexpr uint32_t kDebouncePeriodMs = 2;
constexpr uint16_t kDebounceSteps = 10;
constexpr uint32_t kSendLimitMs = 100;

enum CustomEvent : uint32_t {
    kPinChanged = 1 << 0,
    kLinkSynchronised = 1 << 1,
};

bool is_pressed(const InputPin* pin) {
    return !kova_hal_gpio_read(pin->gpio);
}

InputAction action_of(const InputKeyState& key) {
    return key.level ? InputActionPress : InputActionRelease;
}

// Safe in interrupts, which is why it leaves the warning to the thread.
void enqueue(Input* input, const InputCommonEvent& event) {
    if(!input->input_queue.put(event, 0)) input->dropped_count++;
}

void update_absolute_state(Input* input, const InputPin* pin, InputAction action) {
    auto* state = static_cast<InputAbsoluteState*>(kova_state_acquire(input->absolute_state));
    if(pin->device == InputDeviceSwitch) {
        state->switch_position = pin->pos;
    } else if(action == InputActionPress) {
        state->buttons |= 1 << pin->button;
    } else {
        state->buttons &= ~(1 << pin->button);
    }
    kova_state_release(input->absolute_state);
}

void input_send(Input* input, const InputPin* pin, InputAction action) {
    InputCommonEvent event{};
    event.device = pin->device;
    if(pin->device == InputDeviceSwitch) {
        // Only the position that the switch has reached is of interest.
        if(action == InputActionRelease) return;
        event.switch_position = pin->pos;
    } else {
        event.button_event = {pin->button, action};
    }
    update_absolute_state(input, pin, action);

    if(input->intercom_ch) {
        enqueue(input, event);
    } else {
        kova_pubsub_publish(input->event_pubsub, &event);
    }
}

void input_debounce_timer_callback(void* context) {
    auto* input = static_cast<Input*>(context);
    bool is_changing = false;
    for(InputKeyState& key : input->key_states) {
        const bool pressed = is_pressed(key.pin);
        if(key.debounce_count != (pressed ? kDebounceSteps : 0)) {
            key.debounce_count += pressed ? 1 : -1;
            is_changing = true;
        } else if(!is_changing && key.level != pressed) {
            key.level = pressed;
            input_send(input, key.pin, action_of(key));
        }
    }
    if(!is_changing) kova_event_loop_timer_stop(input->debounce_timer);
}

void input_queue_callback(KovaEventLoopObject*, void* context) {
    auto* input = static_cast<Input*>(context);
    const std::optional event = input->input_queue.get(0);
    if(!event) return;

    kova_pubsub_publish(input->event_pubsub, &*event);
    while(intercom_is_in_sync(input->intercom_srv)) {
        if(intercom_tx(input->intercom_ch, &*event, sizeof(*event), kSendLimitMs) > 0) break;
    }
    if(const uint32_t dropped = input->dropped_count.exchange(0)) {
        KOVA_LOG_W(TAG, "Dropped %lu events: the queue was full", dropped);
    }
}

void input_isr_key(void* context) {
    kova_event_loop_set_custom_event(static_cast<Input*>(context)->event_loop, kPinChanged);
}

void input_qei_callback(int16_t delta, void* context) {
    enqueue(static_cast<Input*>(context),
            {.device = InputDeviceEncoder, .pad = 0, .encoder_delta = delta});
}

void intercom_events_callback(const void* message, void* context) {
    if(intercom_event_is_synchronised(message)) {
        kova_event_loop_set_custom_event(static_cast<Input*>(context)->event_loop,
                                         kLinkSynchronised);
    }
}

// The host learns of the controls that were held at start, and then of what has changed since.
// Hosts may rely on getting the former twice.
void start_reporting(Input* input) {
    input->intercom_ch =
        intercom_channel_open(input->intercom_srv, IntercomChannelIdInput, nullptr, nullptr);

    for(int round = 0; round < 2; round++) {
        for(const InputKeyState& key : input->key_states) {
            if(key.held_at_start) input_send(input, key.pin, InputActionPress);
        }
    }
    for(const InputKeyState& key : input->key_states) {
        if(key.level != key.held_at_start) input_send(input, key.pin, action_of(key));
    }

    kova_hal_qei_init();
    kova_hal_qei_set_delta_pos_callback(input_qei_callback, input);
}

void input_custom_event_callback(uint32_t events, void* context) {
    auto* input = static_cast<Input*>(context);
    if((events & kPinChanged) && !kova_event_loop_timer_is_running(input->debounce_timer)) {
        kova_event_loop_timer_start(input->debounce_timer, kDebouncePeriodMs);
    }
    if((events & kLinkSynchronised) && !input->intercom_ch) start_reporting(input);
}

void watch_pins(Input* input) {
    for(size_t row = 0; row < input_pins_count; row++) {
        InputKeyState& key = input->key_states[row];
        key.pin = &input_pins[row];
        kova_hal_gpio_add_int_callback(key.pin->gpio, key.pin->cond, input_isr_key, input);
        key.level = key.held_at_start = is_pressed(key.pin);
        if(key.level) update_absolute_state(input, key.pin, InputActionPress);
    }
}

} // namespace

InputAbsoluteState input_get_absolute_state(Input* input) {
    InputAbsoluteState state;
    kova_state_get(input->absolute_state, &state);
    return state;
}

int32_t input_srv(void*) {
    kova_check(!instance);
    Input* const input = &instance.emplace();
    input->debounce_timer = kova_event_loop_timer_alloc(
        input->event_loop, input_debounce_timer_callback, KovaEventLoopTimerTypePeriodic, input);

    // The pins come first, so that whoever opens the record sees the controls that are held.
    watch_pins(input);
    kova_record_create(RECORD_INPUT, input);
    kova_record_create(RECORD_INPUT_EVENTS, input->event_pubsub);

    // The loop does not wait for the host: the start-up hook needs the buttons while there is none.
    input->intercom_srv = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
    kova_pubsub_subscribe(intercom_get_pubsub(input->intercom_srv), intercom_events_callback,
                          input);
    if(intercom_is_in_sync(input->intercom_srv)) start_reporting(input);

    kova_event_loop_set_custom_event_callback(input->event_loop, input_custom_event_callback,
                                              input);
    kova_event_loop_subscribe_message_queue(input->event_loop, input->input_queue.handle(),
                                            KovaEventLoopEventIn, input_queue_callback, input);
    kova_event_loop_run(input->event_loop);
    return 0;
}
