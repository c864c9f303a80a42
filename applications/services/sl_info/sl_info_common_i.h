/// The frame of the chip information report, as it travels on the host link.
#pragma once

#include <array>
#include <cstdint>

/// One property. Both texts end with a NUL.
struct SlInfoIntercomFrame {
    std::array<char, 129> key;
    std::array<char, 129> value;
    uint8_t is_last;
};
static_assert(sizeof(SlInfoIntercomFrame) == 259);
