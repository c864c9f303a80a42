/*
 * Tests delays, the scheduler lock, critical sections and startup in two states of the kernel. The
 * Kernel tests run in a thread with the scheduler going. The BeforeScheduler tests run ahead of
 * its start, where locking is refused, delays spin and a started thread has yet to run. Both use
 * nest_critical_sections, since critical sections must nest in all of these contexts.
 */
#include "lib/kova/core/kernel.h"

#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "platform/soc/cpu/cpu.h"
#include "tests/unit/harness/harness.h"

namespace {

uint32_t ticks_taken_by(const std::function<void()>& work) {
    kova_delay_tick(1); // Begin at the start of a tick.
    const uint32_t start = kova_get_tick();
    work();
    return kova_get_tick() - start;
}

TEST(Kernel, DelaysLastAtLeastAsLongAsAsked) {
    EXPECT_EQ(ticks_taken_by([] { kova_delay_tick(5); }), 5U);
    // One tick more than asked, since the tick under way when a delay begins may be nearly over. A
    // delay of 0 gets no such addition.
    EXPECT_EQ(ticks_taken_by([] { kova_delay_ms(1); }), 2U);
    EXPECT_EQ(ticks_taken_by([] { kova_delay_ms(0); }), 0U);
    // From the start of a tick, 3.5 ms of spinning crosses 3 tick boundaries.
    EXPECT_EQ(ticks_taken_by([] { kova_delay_us(3500); }), 3U);
}

TEST(Kernel, ADelaySpinsWhereItCannotSleep) {
    const uint32_t start = cpu::cycle_count();
    harness::in_interrupt([] { kova_delay_ms(3); });
    // 3 ms in clock cycles, give or take a quarter of a millisecond.
    EXPECT_NEAR(cpu::cycle_count() - start, 3 * SystemCoreClock / 1000, SystemCoreClock / 4000);

    const int32_t lock = kova_kernel_lock();
    const uint32_t locked_at = kova_get_tick();
    kova_delay_ms(3);
    EXPECT_GE(kova_get_tick() - locked_at, 3U);
    kova_kernel_restore_lock(lock);

    EXPECT_CRASH(harness::in_interrupt([] { kova_delay_tick(1); }), "kova_check failed");
}

TEST(Kernel, TheLockHoldsBackAMoreUrgentThread) {
    bool ran = false;
    const auto wait_then_run = [&] {
        kova_thread_flags_wait(1, KovaFlagWaitAny, KovaWaitForever);
        ran = true;
    };
    const harness::Thread urgent(wait_then_run, KovaThreadPriorityHigh);

    EXPECT_EQ(kova_kernel_lock(), 0);
    EXPECT_EQ(kova_kernel_lock(), 1);
    EXPECT_FALSE(kova_kernel_is_running());
    kova_thread_flags_set(urgent.id(), 1);
    // 7 is not a lock state, so the call fails and the lock stays on.
    EXPECT_EQ(kova_kernel_restore_lock(7), -1);
    EXPECT_FALSE(ran);

    // The urgent thread has been ready since its flag was set, and it runs before this returns.
    EXPECT_EQ(kova_kernel_restore_lock(0), 0);
    EXPECT_TRUE(ran);
}

void nest_critical_sections() {
    // A section may mask interrupts altogether or by priority, depending on the context, so either
    // counts.
    const auto masked = [] { return cpu::interrupts_masked() || cpu::base_priority() != 0; };
    {
        const kova::CriticalSection outer;
        { const kova::CriticalSection inner; }
        EXPECT_TRUE(masked());
    }
    EXPECT_FALSE(masked());
}

TEST(Kernel, CriticalSectionsNestInEveryContext) {
    nest_critical_sections();
    harness::in_interrupt(nest_critical_sections);
    const int32_t lock = kova_kernel_lock();
    nest_critical_sections();
    kova_kernel_restore_lock(lock);
}

TEST(Kernel, StartsOnlyOnce) {
    EXPECT_CRASH(kova_init(), "kova_check failed");
    EXPECT_CRASH(kova_run(), "kova_check failed");
}

TEST(BeforeScheduler, NothingCanBeLockedAndDelaysSpin) {
    EXPECT_FALSE(kova_kernel_is_running());
    EXPECT_EQ(kova_kernel_lock(), -1);
    EXPECT_EQ(kova_kernel_restore_lock(0), -1);

    nest_critical_sections();
    {
        const kova::CriticalSection critical;
        EXPECT_TRUE(cpu::interrupts_masked());
        // Before the start, masked interrupts do not count for this query.
        EXPECT_FALSE(kova_kernel_is_irq_or_masked());
    }

    const uint32_t start = cpu::cycle_count();
    kova_delay_ms(3);
    EXPECT_NEAR(cpu::cycle_count() - start, 3 * SystemCoreClock / 1000, SystemCoreClock / 4000);
    EXPECT_EQ(kova_get_tick(), 0U);
}

TEST(BeforeScheduler, TheKernelDoesNotStartWithInterruptsMasked) {
    cpu::mask_interrupts();
    EXPECT_CRASH(kova_init(), "kova_check failed");
    EXPECT_CRASH(kova_run(), "kova_check failed");
    cpu::unmask_interrupts();
}

TEST(BeforeScheduler, TheLogAndRecordsWorkAndACrashIsMains) {
    KOVA_LOG_W("Early", "%d", 7);
    EXPECT_EQ(harness::take_log(), "0 \033[0;33m[W][Early] \033[0m7\r\n");

    int object = 0;
    kova_record_create("early", &object);
    EXPECT_EQ(kova_record_open("early"), &object);
    EXPECT_CRASH(kova_crash("Too early"), R"(\[main\] Too early.*lr : \w+\s+heap total)");
}

TEST(BeforeScheduler, AThreadIsADriversAndWaitsForTheStart) {
    const auto report = [](void*) -> int32_t {
        // The app id becomes the crash message, which is how the pattern below gets to see it.
        kova_crash(kova_thread_get_appid(kova_thread_get_current_id()));
    };
    KovaThread* const thread = kova_thread_alloc_ex("Early", 1024, report, nullptr);
    kova_thread_start(thread);
    // Does not switch to the new thread yet, which first runs within kova_run.
    kova_thread_yield();
    EXPECT_EQ(kova_thread_get_state(thread), KovaThreadStateStarting);
    EXPECT_CRASH(kova_run(), R"(\[Early\] driver)");
}

} // namespace
