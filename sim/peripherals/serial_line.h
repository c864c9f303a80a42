#pragma once

#include <algorithm>
#include <cstddef>

#include "sim/clock.h"

namespace sim {

/// The timing of one direction of a serial port, on which bytes follow each other without a gap.
class SerialLine {
public:
    /// Whether a byte is under way.
    bool busy() const { return busy_; }

    /// Puts a byte on an idle line.
    void start(Duration byte_time) {
        busy_ = true;
        byte_time_ = byte_time;
        done_at_ = now() + byte_time;
    }

    /// When `count` more bytes will be through, the one under way included.
    Duration time_of(size_t count) const {
        return done_at_ + static_cast<Duration::rep>(count - 1) * byte_time_;
    }

    /// Whether the byte under way is through by now.
    bool due() const { return busy_ && done_at_ <= now(); }

    /// For a line that is due: of the `ready` bytes that were free to go, the one under way
    /// included, returns how many are through. If any are left, the next one is under way.
    size_t finish(size_t ready) {
        const auto count = static_cast<size_t>(
            std::min<Duration::rep>(1 + (now() - done_at_) / byte_time_, ready));
        done_at_ = time_of(count + 1);
        busy_ = count < ready;
        return count;
    }

private:
    bool busy_ = false;
    Duration byte_time_{};
    Duration done_at_{};
};

} // namespace sim
