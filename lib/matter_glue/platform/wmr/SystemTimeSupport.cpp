#include "lib/matter_glue/platform/wmr/SystemTimeSupport.h"

#include "lib/kova/core/kernel.h"
#include "platform/rtos/scheduler.h"
#include "platform/soc/cpu/cpu.h"

namespace chip::System {
namespace Clock {
namespace {

constexpr uint64_t kYear2000US = 946'684'800'000'000;

/// The real time at boot, or 0 if it is not set.
constinit uint64_t sBootTimeUS = 0;

/// How often the tick count had wrapped when a thread last looked. Interrupts cannot ask.
constinit uint32_t sNumOfOverflows = 0;

uint64_t TicksSinceBoot() {
    if(cpu::active_exception() != 0) return uint64_t{sNumOfOverflows} << 32 | kova_get_tick();
    rtos::TimeOut now;
    vTaskSetTimeOutState(&now);
    sNumOfOverflows = now.overflows;
    return uint64_t{now.overflows} << 32 | now.start;
}

} // namespace

constinit ClockImpl gClockImpl;

uint64_t GetClock_Monotonic() {
    return TicksSinceBoot() * 1'000'000 / kova_kernel_get_tick_frequency();
}

uint64_t ClockImpl::GetMonotonicMicroseconds64() {
    return GetClock_Monotonic();
}

uint64_t ClockImpl::GetMonotonicMilliseconds64() {
    return TicksSinceBoot() * 1000 / kova_kernel_get_tick_frequency();
}

CHIP_ERROR ClockImpl::GetClock_RealTime(uint64_t&) {
    return Error::kNotSupported;
}

CHIP_ERROR ClockImpl::GetClock_RealTimeMS(uint64_t& milliseconds) {
    if(sBootTimeUS == 0) return Error::kRealTimeNotSynced;
    milliseconds = (sBootTimeUS + GetClock_Monotonic()) / 1000;
    return Error::kNone;
}

CHIP_ERROR ClockImpl::SetClock_RealTime(uint64_t microseconds) {
    const uint64_t sinceBoot = GetClock_Monotonic();
    sBootTimeUS = sinceBoot < microseconds ? microseconds - sinceBoot : 0;
    return Error::kNone;
}

CHIP_ERROR InitClock_RealTime() {
    return SystemClock().SetClock_RealTime(kYear2000US);
}

} // namespace Clock

Clock::ClockBase& SystemClock() {
    return Clock::gClockImpl;
}

} // namespace chip::System
