/// The status-light service: runs one animated preset at a time, for the host or for a service.
#pragma once

#include <cstdint>

#include "applications/services/status_lights/status_lights_common_public.h"

inline constexpr char RECORD_STATUS_LIGHTS[] = "status_lights";

struct StatusLights;

/// Replaces the running preset, starting from its first step. Any thread may call this; it waits
/// only while the service's queue is full.
void status_lights_run_preset(StatusLights* instance, StatusLightsPreset preset, Color color);

/// The body of the thread "StatusLightsSrv".
int32_t status_lights_srv(void* context);
