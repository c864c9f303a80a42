/// A command for the status light, as it travels on the link and in the service's queue.
#pragma once

#include <cstddef>

#include "applications/services/status_lights/status_lights_common_public.h"

enum StatusLightsCommandId : uint8_t {
    StatusLightsCommandIdRunPreset,
    StatusLightsCommandIdSetBrightness,
    StatusLightsCommandIdsCount,
};

struct StatusLightsCommand {
    union {
        struct {
            StatusLightsPreset preset;
            Color color;
        } as_run_preset;
        struct {
            float brightness; ///< From 0 to 1.
        } as_set_brightness;
    };
    StatusLightsCommandId id;
};
static_assert(sizeof(StatusLightsCommand) == 12 && offsetof(StatusLightsCommand, id) == 8);
