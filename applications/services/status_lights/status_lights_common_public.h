/// The colours and presets of the status light.
#pragma once

#include <cstdint>

/// A colour in the host's byte order. `a` is carried along but drives nothing.
struct Color {
    uint8_t b;
    uint8_t g;
    uint8_t r;
    uint8_t a;
};
static_assert(sizeof(Color) == 4);

enum StatusLightsPreset : uint8_t {
    StatusLightsPresetOff,
    StatusLightsPresetStaticColor,
    StatusLightsPresetFade,            ///< Up and down in 2.56 s; components below 128 stay dark.
    StatusLightsPresetRainbowGradient, ///< Through all hues in 4.096 s; the colour is not used.
    StatusLightsPresetBlink,           ///< 500 ms on, 500 ms off.
    StatusLightsPresetsCount,
};
