#include "lib/toolbox_k71/color.h"

namespace {

constexpr unsigned kFull = 255;
constexpr unsigned kRegions = 6;
constexpr unsigned kHuesPerRegion = 43;

// Takes `fraction` 256ths of a value.
uint8_t scale(unsigned value, unsigned fraction) {
    return static_cast<uint8_t>(value * fraction / 256);
}

} // namespace

ColorRgb color_hsv_to_rgb(ColorHsv hsv) {
    const uint8_t high = hsv.v;
    if(hsv.s == 0) return {high, high, high};

    // In each sixth of the circle one component is high, one is low and one is on its way.
    const unsigned progress = hsv.h % kHuesPerRegion * kRegions;
    const uint8_t low = scale(high, kFull - hsv.s);
    const uint8_t falling = scale(high, kFull - scale(hsv.s, progress));
    const uint8_t rising = scale(high, kFull - scale(hsv.s, kFull - progress));

    switch(hsv.h / kHuesPerRegion) {
    case 0:
        return {high, rising, low};
    case 1:
        return {falling, high, low};
    case 2:
        return {low, high, rising};
    case 3:
        return {low, falling, high};
    case 4:
        return {rising, low, high};
    default:
        return {high, low, falling};
    }
}
