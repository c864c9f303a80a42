#include "lib/kova/core/kernel.h"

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
    EXPECT_EQ(ticks_taken_by([] { kova_delay_ms(1); }), 2U);
    EXPECT_EQ(ticks_taken_by([] { kova_delay_ms(0); }), 0U);
    EXPECT_EQ(ticks_taken_by([] { kova_delay_us(3500); }), 3U);
}

TEST(Kernel, ADelaySpinsWhereItCannotSleep) {
    const uint32_t start = cpu::cycle_count();
    harness::in_interrupt([] { kova_delay_ms(3); });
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
    EXPECT_EQ(kova_kernel_restore_lock(7), -1);
    EXPECT_FALSE(ran);

    EXPECT_EQ(kova_kernel_restore_lock(0), 0);
    EXPECT_TRUE(ran);
}

TEST(Kernel, CriticalSectionsNestInEveryContext) {
    const auto masked = [] { return cpu::interrupts_masked() || cpu::base_priority() != 0; };
    const auto nest = [&] {
        {
            const kova::CriticalSection outer;
            { const kova::CriticalSection inner; }
            EXPECT_TRUE(masked());
        }
        EXPECT_FALSE(masked());
    };

    nest();
    harness::in_interrupt(nest);
    const int32_t lock = kova_kernel_lock();
    nest();
    kova_kernel_restore_lock(lock);
}

} // namespace
