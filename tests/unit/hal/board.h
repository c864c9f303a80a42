/// The world's side of the hardware layer's tests.
#pragma once

#include <string>

#include "sim/clock.h"
#include "sim/world.h"
#include "tests/unit/harness/harness.h"

namespace board {

/// Device time in microseconds, by the world's clock rather than the firmware's.
inline double now_us() {
    return sim::call([] { return static_cast<double>(sim::now().count()) / 1000; });
}

inline void command(const std::string& line) {
    ASSERT_EQ(harness::command(line), "ok") << line;
}

} // namespace board
