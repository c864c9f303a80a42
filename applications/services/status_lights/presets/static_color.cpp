#include "applications/services/status_lights/status_lights_preset_defs.h"

namespace {

struct StaticColor {
    explicit StaticColor(Color shown) : color(shown) {}

    Color step() const { return color; }

    Color color;
};

} // namespace

constinit const StatusLightsPresetBase status_lights_preset_static_color =
    status_lights_preset_of<StaticColor>(1000);
