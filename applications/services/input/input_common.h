/// The events of the buttons, the mode switch and the encoder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "targets/k71/kova_hal/kova_hal_resources.h"

enum InputAction : uint8_t {
    InputActionPress,
    InputActionRelease,
};

enum InputButtonMask : uint8_t {
    InputButtonMaskOk = 1 << InputButtonOk,
    InputButtonMaskBack = 1 << InputButtonBack,
    InputButtonMaskStart = 1 << InputButtonStart,
};

struct InputButtonEvent {
    InputButton button;
    InputAction action;
};

/// An event, as it is published on the hub and as it travels on the link.
struct InputCommonEvent {
    InputDevice device;
    uint8_t pad;
    union {
        int16_t encoder_delta;
        InputButtonEvent button_event;
        InputSwitchPosition switch_position;
    };
};
static_assert(sizeof(InputCommonEvent) == 4 && offsetof(InputCommonEvent, encoder_delta) == 2);

struct InputAbsoluteState {
    uint8_t buttons; ///< The `InputButtonMask` bits of the buttons that are pressed now.
    InputSwitchPosition switch_position; ///< The position that was reported last.
};
