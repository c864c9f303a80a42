#pragma once

#include <cstdint>

#include "platform/matter/core/error.h"

namespace chip::System {
namespace Clock {

/// Milliseconds since boot.
using Timestamp = uint64_t;

/// The time since boot, and the real time in microseconds or milliseconds since 1970.
class ClockBase {
public:
    Timestamp GetMonotonicTimestamp() { return GetMonotonicMilliseconds64(); }

    virtual uint64_t GetMonotonicMicroseconds64() = 0;
    virtual uint64_t GetMonotonicMilliseconds64() = 0;
    virtual CHIP_ERROR GetClock_RealTime(uint64_t& microseconds) = 0;
    virtual CHIP_ERROR GetClock_RealTimeMS(uint64_t& milliseconds) = 0;
    virtual CHIP_ERROR SetClock_RealTime(uint64_t microseconds) = 0;

protected:
    ~ClockBase() = default;
};

/// Gives the real time its value at boot. The firmware defines it.
CHIP_ERROR InitClock_RealTime();

} // namespace Clock

/// The firmware defines it.
Clock::ClockBase& SystemClock();

inline Clock::Timestamp Now() {
    return SystemClock().GetMonotonicTimestamp();
}

} // namespace chip::System
