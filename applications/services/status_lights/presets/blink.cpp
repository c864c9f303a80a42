#include "applications/services/status_lights/status_lights_preset_defs.h"

namespace {

constexpr Color kDark{.b = 0, .g = 0, .r = 0, .a = 0xFF};

struct Blink {
    explicit Blink(Color shown) : color(shown) {}

    Color step() {
        is_on = !is_on;
        return is_on ? color : kDark;
    }

    Color color;
    bool is_on = false;
};

} // namespace

constinit const StatusLightsPresetBase status_lights_preset_blink =
    status_lights_preset_of<Blink>(500);
