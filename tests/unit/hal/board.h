/// The world's side of the hardware layer's tests.
#pragma once

#include <string>
#include <string_view>

#include "sim/clock.h"
#include "sim/console.h"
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

/// The bytes of the `event`s since the last call. Events of other kinds are dropped.
inline std::string take_bytes(std::string_view event) {
    std::string bytes;
    for(const std::string& line : harness::take_events()) {
        sim::Arguments words(line);
        if(words.word() != event) continue;
        const sim::Bytes run = words.hex().value();
        bytes.append(run.begin(), run.end());
    }
    return bytes;
}

} // namespace board
