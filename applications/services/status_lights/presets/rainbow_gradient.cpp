#include "applications/services/status_lights/status_lights_preset_defs.h"
#include "lib/toolbox_k71/color.h"

namespace {

struct ColorHsva {
    uint8_t h;
    uint8_t s;
    uint8_t v;
    uint8_t a;
};

struct RainbowGradient {
    explicit RainbowGradient(Color) {}

    Color step() {
        color.h++;
        const ColorRgb rgb = color_hsv_to_rgb({.h = color.h, .s = color.s, .v = color.v});
        return {.b = rgb.b, .g = rgb.g, .r = rgb.r, .a = color.a};
    }

    ColorHsva color{.h = 0, .s = 255, .v = 16, .a = 0};
};

} // namespace

constinit const StatusLightsPresetBase status_lights_preset_rainbow_gradient =
    status_lights_preset_of<RainbowGradient>(16);
