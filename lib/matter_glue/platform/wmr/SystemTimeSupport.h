#pragma once

#include "platform/matter/system/clock.h"

namespace chip::System::Clock {

/// Time since boot from the kernel's tick, and the real time as an offset from that. The former
/// may be read from any thread or interrupt.
class ClockImpl final : public ClockBase {
public:
    uint64_t GetMonotonicMicroseconds64() override;
    uint64_t GetMonotonicMilliseconds64() override;

    /// Always gives kNotSupported.
    CHIP_ERROR GetClock_RealTime(uint64_t& microseconds) override;
    CHIP_ERROR GetClock_RealTimeMS(uint64_t& milliseconds) override;

    /// A time that does not lie after the boot leaves the real time unset.
    CHIP_ERROR SetClock_RealTime(uint64_t microseconds) override;
};

extern ClockImpl gClockImpl;

/// Microseconds since boot.
uint64_t GetClock_Monotonic();

} // namespace chip::System::Clock
