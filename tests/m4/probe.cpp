// An image for what only the real processor can show; tests/system/test_m4.py judges its log. The
// command `probe NAME` picks what the thread "Probe" does once the log port is up.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <string_view>

#include <reent.h>
#include <unistd.h>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/thread.h"
#include "platform/rtos/task.h"
#include "platform/soc/cpu/cpu.h"
#include "platform/soc/cpu/nvic.h"
#include "sim/console.h"
#include "stress.h"
#include "targets/k71/kova_hal/kova_hal.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"
#include "targets/k71/kova_hal/kova_hal_serial_control.h"

/// Calls the crash entry with 0x100 + n in register n, but 0 in r0.
extern "C" [[gnu::naked, gnu::no_instrument_function]] void crash_with_known_registers() {
    asm volatile(R"(
        movs r0, #0
        .irp n, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
        movw r\n, #0x100 + \n
        .endr
        mov r12, #2
        bl __kova_crash_implementation
        udf #0
    )");
}

namespace {

constexpr uint32_t kStackSize = 1024;
constexpr cpu::Irq kTimer0Irq = 2;

volatile uint32_t& word_at(uintptr_t address) {
    asm("" : "+r"(address)); // Or the compiler would refuse the bad ones.
    return *reinterpret_cast<volatile uint32_t*>(address);
}

void in_interrupt(void (*body)()) {
    kova_hal_interrupt_set_isr(
        KovaHalInterruptIdTimer0, [](void* function) { reinterpret_cast<void (*)()>(function)(); },
        reinterpret_cast<void*>(body));
    cpu::set_pending(kTimer0Irq);
    kova_hal_interrupt_set_isr(KovaHalInterruptIdTimer0, nullptr, nullptr);
}

using FpuRegisters = std::array<uint32_t, 32>;

/// Loads all of s0 to s31, spins for about 3 ms, and stores what they hold then.
[[gnu::naked, gnu::no_instrument_function]] void spin_with(const FpuRegisters*, FpuRegisters*) {
    asm volatile(R"(
        vpush {s16-s31}
        vldm r0, {s0-s31}
        ldr r2, =187500
    1:  subs r2, #1
        bne 1b
        vstm r1, {s0-s31}
        vpop {s16-s31}
        bx lr
    )");
}

void switch_with_live_fpu() {
    static volatile uint32_t last_to_start = 0;
    static uint32_t intact = 0;
    static uint32_t preempted = 0;

    const auto body = [](void*) -> int32_t {
        const auto self = reinterpret_cast<uint32_t>(kova_thread_get_current());
        for(uint32_t round = 0; round < 10; ++round) {
            FpuRegisters before;
            FpuRegisters after{};
            std::ranges::generate(before, [value = self + round]() mutable { return value *= 33; });
            last_to_start = self;
            spin_with(&before, &after);

            const kova::CriticalSection critical;
            intact += before == after;
            preempted += last_to_start != self;
        }
        return 0;
    };

    // This thread never touches the FPU, so switches go both ways between the two kinds of frame.
    std::array<KovaThread*, 3> threads;
    for(KovaThread*& thread : threads) {
        kova_thread_start(thread = kova_thread_alloc_ex("Fpu", kStackSize, body, nullptr));
    }
    std::ranges::for_each(threads, kova_thread_join);
    printf("intact %lu preempted %lu\n", intact, preempted);
}

void report_heap() {
    std::array<size_t, 3> taken{1, 8, 9};
    for(size_t& size : taken) {
        const size_t before = memmgr_get_free_heap();
        void* const block = malloc(size);
        size = before - memmgr_get_free_heap();
        free(block);
    }
    printf("total %zu blocks %zu %zu %zu\n", memmgr_get_total_heap(), taken[0], taken[1], taken[2]);
    kova_check(malloc(memmgr_heap_get_max_free_block() - 8));
    kova_log_puts("took the largest block\n");
    kova_check(malloc(memmgr_heap_get_max_free_block() + 1));
}

[[gnu::noinline]] uint32_t recurse(uint32_t depth) {
    volatile uint32_t kept = depth;
    return depth == 0 ? 0 : recurse(depth - 1) + kept;
}

/// Writes one word, far below the stack, and returns: no guard or pattern would notice.
[[gnu::noinline]] void leap_past_the_stack() {
    [[maybe_unused]] volatile uint32_t frame[kStackSize];
    frame[0] = 1;
}

/// Leaves 16 bytes, too few for the next interrupt's frame.
void wait_at_the_end_of_the_stack() {
    asm volatile("mov sp, %0\n 1: b 1b" : : "r"(rtos::current_task()->stack + 4));
}

void return_from_a_kernel_task() {
    static rtos::Task record;
    rtos::create_task(record, [](void*) {}, nullptr, "Plain", 20, {new rtos::StackWord[64], 64});
}

/// Leaves a thread inside the log for good, holding its lock, and crashes beside it.
void crash_while_the_log_is_held() {
    kova_check(kova_log_add_handler(
        {[](const uint8_t*, size_t, void*) { kova_delay_tick(KovaWaitForever); }, nullptr}));
    const auto hold = [](void*) -> int32_t {
        kova_log_puts("never seen");
        return 0;
    };
    KovaThread* const holder = kova_thread_alloc_ex("Holder", kStackSize, hold, nullptr);
    kova_thread_set_priority(holder, KovaThreadPriorityHigh);
    kova_thread_start(holder);
    kova_crash("Beside a held log");
}

/// Breaks into a critical section with a handler that calls the kernel, as none above its band may.
void call_the_kernel_from_above_its_band() {
    kova_hal_interrupt_set_isr_ex(
        KovaHalInterruptIdTimer0, KovaHalInterruptPriorityKamiSama,
        // It never returns.
        [](void* semaphore) {
            (void)kova_semaphore_release(static_cast<KovaSemaphore*>(semaphore));
        },
        kova_semaphore_alloc(1, 0));
    const kova::CriticalSection critical;
    cpu::set_pending(kTimer0Irq);
}

void fault_while_masked() {
    cpu::mask_interrupts();
    __builtin_trap();
}

struct Probe {
    std::string_view name;
    void (*run)();
};

constexpr Probe kProbes[] = {
    {"fpu", switch_with_live_fpu},
    {"stress", run_stress},
    {"heap", report_heap},
    {"registers", crash_with_known_registers},
    {"interrupt", [] { in_interrupt([] { kova_crash("From an interrupt"); }); }},
    {"null", [] { word_at(8) = 1; }},
    {"bus", [] { word_at(0x70000000) = 1; }},
    {"undefined", [] { __builtin_trap(); }},
    {"unaligned", [] { asm volatile("ldm %0, {r2, r3}"
                                    :
                                    : "r"(0x20000001)
                                    : "r2", "r3"); }},
    {"log_held", crash_while_the_log_is_held},
    {"masked", fault_while_masked},
    {"above_band", call_the_kernel_from_above_its_band},
    {"nmi", [] { word_at(0xE000ED04) = 1U << 31; }},
    {"recursion", [] { recurse(1000); }},
    {"leap", leap_past_the_stack},
    {"frame", wait_at_the_end_of_the_stack},
    {"main_stack", [] { in_interrupt([] { recurse(1000); }); }},
    {"return", return_from_a_kernel_task},
    {"abort", [] { abort(); }},
    {"assert", [] { assert(kova_get_tick() > 1000); }},
    {"write", [] { _write_r(_REENT, STDOUT_FILENO, "raw", 3); }},
};

const Probe* chosen = nullptr;

sim::Reply choose(sim::Arguments& arguments) {
    const Probe* probe = std::ranges::find(kProbes, arguments.word().value_or(""), &Probe::name);
    if(probe == std::end(kProbes)) return sim::Reply::usage();
    chosen = probe;
    return sim::Reply::ok();
}

const sim::Command kChoose("probe NAME", choose);

int32_t run_probe(void*) {
    chosen->run();
    printf("survived\n");
    return 0;
}

int32_t init(void*) {
    kova_hal_init();
    kova_hal_serial_control_set_logging_config(KovaHalSerialIdUlpuart, 230'400);
    kova_thread_start(kova_thread_alloc_ex("Probe", kStackSize, run_probe, nullptr));
    kova_background();
}

} // namespace

int main() {
    kova_init();
    kova_hal_init_early();
    kova_thread_start(kova_thread_alloc_ex("Init", 2048, init, nullptr));
    kova_run();
}
