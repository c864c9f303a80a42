#include "sim/core.h"

#include <array>
#include <utility>

#include "sim/board.h"
#include "sim/clock.h"
#include "sim/console.h"

namespace sim {
namespace {

constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;

std::array<bool, 256> asserted_interrupts{};
uint32_t frequency = kBootCoreFrequency;
uint32_t first_tick = 0;
bool requested_since_sleep = false;

// The cycle counter stood at `base_count` at `base_time`, and has run at `frequency` since.
bool counting = false;
uint32_t base_count = 0;
Duration base_time{};

uint32_t tick_cycles = 0;
void tick();
Timer tick_timer(tick);

void request(uint8_t exception) {
    requested_since_sleep = true;
    processor::pend(exception);
}

void schedule_tick() {
    tick_timer.start(Duration(tick_cycles * kNanosecondsPerSecond / frequency));
}

void tick() {
    request(processor::kSysTickException);
    schedule_tick();
}

Reply set_first_tick(Arguments& arguments) {
    const std::optional count = arguments.number(0, UINT32_MAX);
    if(!count || !arguments.done()) return Reply::usage();
    if(now() != Duration::zero()) return Reply::error("the board has already run");
    first_tick = static_cast<uint32_t>(*count);
    return Reply::ok();
}

const Command kTick("tick N", set_first_tick);

} // namespace

void pulse_interrupt(uint8_t irq) {
    request(processor::kFirstIrqException + irq);
}

void set_interrupt(uint8_t irq, bool asserted) {
    if(!std::exchange(asserted_interrupts[irq], asserted) && asserted) pulse_interrupt(irq);
}

bool interrupt_asserted(uint8_t irq) {
    return asserted_interrupts[irq];
}

// A request may have come on the processor's very way here. Sleeping on it would make it late, and
// would merge a tick with the next.
void wait_for_interrupt() {
    if(!requested_since_sleep) sleep_to_next_event();
    requested_since_sleep = false;
}

uint32_t core_frequency() {
    return frequency;
}

void set_core_frequency(uint32_t hertz) {
    base_count = cycle_count();
    base_time = now();
    frequency = hertz;
}

void start_system_tick(uint32_t cycles_per_tick) {
    tick_cycles = cycles_per_tick;
    schedule_tick();
}

void start_cycle_counter() {
    counting = true;
    base_count = 0;
    base_time = now();
}

uint32_t cycle_count() {
    if(!counting) return 0;
    // Whole seconds move into the base, so that the product below fits.
    for(; now() - base_time >= std::chrono::seconds(1); base_time += std::chrono::seconds(1)) {
        base_count += frequency;
    }
    const auto nanoseconds = static_cast<uint64_t>((now() - base_time).count());
    return base_count + static_cast<uint32_t>(nanoseconds * frequency / kNanosecondsPerSecond);
}

uint32_t initial_tick_count() {
    return first_tick;
}

} // namespace sim
