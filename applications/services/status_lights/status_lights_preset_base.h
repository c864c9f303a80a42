/// What the service needs of an animation.
#pragma once

#include "applications/services/status_lights/status_lights_common_public.h"

struct StatusLightsPresetBase {
    int period_ms; ///< The time between two steps.
    void* (*alloc)(const Color* color);
    void (*free)(void* state);
    void (*run)(void* state, Color* color); ///< Takes a step and gives its colour.
};

/// The preset whose state is an `Animation`: a class made from a `Color`, with `Color step()`.
template <typename Animation>
constexpr StatusLightsPresetBase status_lights_preset_of(int period_ms) {
    return {
        .period_ms = period_ms,
        .alloc = [](const Color* color) -> void* { return new Animation(*color); },
        .free = [](void* state) { delete static_cast<Animation*>(state); },
        .run = [](void* state, Color* color) { *color = static_cast<Animation*>(state)->step(); },
    };
}
