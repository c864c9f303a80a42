/// Colours with eight bits to a component.
#pragma once

#include <cstdint>

struct ColorRgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;

    bool operator==(const ColorRgb&) const = default;
};

/// The hue goes once round the circle from 0 to 255, starting at red.
struct ColorHsv {
    uint8_t h;
    uint8_t s;
    uint8_t v;
};

ColorRgb color_hsv_to_rgb(ColorHsv hsv);
