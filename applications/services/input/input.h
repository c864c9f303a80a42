/// The input service: debounces the controls and reports them to the hub and to the host.
#pragma once

#include <cstdint>

#include "applications/services/input/input_common.h"

/// The `Input` object. Once this record exists, its state includes the controls held at start.
inline constexpr char RECORD_INPUT[] = "input";

/// A `KovaPubSub` of `InputCommonEvent`. Subscribers run on the thread "InputSrv".
inline constexpr char RECORD_INPUT_EVENTS[] = "input_events";

struct Input;

/// The debounced state of the buttons and the switch. Any thread may ask.
InputAbsoluteState input_get_absolute_state(Input* input);

/// The body of the thread "InputSrv".
int32_t input_srv(void* context);
