#include "applications/services/status_lights/status_lights_preset_defs.h"

namespace {

constexpr uint8_t kHalf = 128;

struct Fade {
    explicit Fade(Color shown) : color(shown) {}

    Color step() {
        const auto level = static_cast<uint8_t>(tick < kHalf ? tick + 1 : UINT8_MAX - tick);
        tick++;

        // A component either follows the ramp in full or stays dark. Hosts may rely on that.
        const auto ramp = [level](uint8_t part) { return part >= kHalf ? level : uint8_t{0}; };
        return {.b = ramp(color.b), .g = ramp(color.g), .r = ramp(color.r), .a = 0};
    }

    uint8_t tick = 0;
    Color color;
};

} // namespace

constinit const StatusLightsPresetBase status_lights_preset_fade =
    status_lights_preset_of<Fade>(10);
