/// The presets. Each has a file in presets/.
#pragma once

#include <array>

#include "applications/services/status_lights/status_lights_preset_base.h"

extern const StatusLightsPresetBase status_lights_preset_static_color;
extern const StatusLightsPresetBase status_lights_preset_fade;
extern const StatusLightsPresetBase status_lights_preset_rainbow_gradient;
extern const StatusLightsPresetBase status_lights_preset_blink;

/// Indexed by `StatusLightsPreset`. Off has nothing to run.
inline constexpr std::array<const StatusLightsPresetBase*, StatusLightsPresetsCount>
    status_lights_preset_list = {
        nullptr,
        &status_lights_preset_static_color,
        &status_lights_preset_fade,
        &status_lights_preset_rainbow_gradient,
        &status_lights_preset_blink,
};
