// Device time belongs to the world, so on both boards the core's two counters live there.

#include "platform/soc/cpu/cpu.h"
#include "sim/core.h"
#include "sim/world.h"

uint32_t SystemCoreClock = sim::kBootCoreFrequency;

namespace cpu {
namespace {

bool trace_enabled = false;

} // namespace

void wait_for_interrupt() {
    sim::call([] { sim::wait_for_interrupt(); });
}

void start_system_tick(uint32_t reload) {
    sim::call([reload] { sim::start_system_tick((reload & kMaxSystemTickReload) + 1); });
}

void enable_trace_and_debug_monitor() {
    trace_enabled = true;
}

void start_cycle_counter() {
    if(trace_enabled) sim::call([] { sim::start_cycle_counter(); });
}

uint32_t cycle_count() {
    return sim::call([] { return sim::cycle_count(); });
}

} // namespace cpu
