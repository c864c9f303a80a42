/// Device information: what the build, the radio processor and the boot record say.
#pragma once

#include <cstdint>

#include "lib/toolbox_k71/property.h"

/// Passes every property to `out`, in a fixed order, with the words of each key joined by `sep`.
/// Waits until the radio processor's boot has been attempted; what it does not tell is "unknown".
void kova_hal_info_get(PropertyValueCallback out, char sep, void* context);

void kova_hal_info_get_api_version(uint16_t* major, uint16_t* minor);
