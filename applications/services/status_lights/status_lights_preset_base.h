/// What the service needs of an animation.
#pragma once

#include <memory>

#include "applications/services/status_lights/status_lights_common_public.h"

/// A preset's running state, which goes back to the preset that made it.
using StatusLightsPresetState = std::unique_ptr<void, void (*)(void*)>;

struct StatusLightsPresetBase {
    int period_ms; ///< The time between two steps.
    StatusLightsPresetState (*alloc)(const Color* color);
    void (*run)(void* state, Color* color); ///< Takes a step and gives its colour.
};

/// The preset whose state is an `Animation`: a class made from a `Color`, with `Color step()`.
template <typename Animation>
constexpr StatusLightsPresetBase status_lights_preset_of(int period_ms) {
    return {
        .period_ms = period_ms,
        .alloc =
            [](const Color* color) {
                // The owner forgets the animation's type, so its deleter names it again.
                constexpr auto destroy = [](void* state) {
                    std::default_delete<Animation>{}(static_cast<Animation*>(state));
                };
                return StatusLightsPresetState{std::make_unique<Animation>(*color).release(),
                                               destroy};
            },
        .run = [](void* state, Color* color) { *color = static_cast<Animation*>(state)->step(); },
    };
}
