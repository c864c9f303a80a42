// The kernel's scheduling. Its objects' plain results are covered through the core library.

#include <algorithm>

#include "platform/rtos/event_group.h"
#include "platform/rtos/mutex.h"
#include "platform/rtos/queue.h"
#include "platform/rtos/scheduler.h"
#include "platform/rtos/semaphore.h"
#include "platform/rtos/stream_buffer.h"
#include "platform/soc/cpu/cpu.h"
#include "tests/unit/harness/harness.h"

using harness::Thread;
using rtos::kWaitForever;

namespace {

// The test's own task runs at KovaThreadPriorityNormal, which lies between kLow and kHigh. A kHigh
// thread therefore runs as soon as it is created, until it blocks, while a kLow one has to wait
// until the test blocks.
constexpr auto kLow = KovaThreadPriority{10};
constexpr auto kHigh = KovaThreadPriority{20};
constexpr auto kHigher = KovaThreadPriority{21};
constexpr auto kHighest = KovaThreadPriority{22};

rtos::Priority own_priority() {
    return rtos::current_task()->priority;
}

void spin(rtos::Ticks ticks) {
    for(const rtos::Ticks start = rtos::tick_count(); rtos::tick_count() - start < ticks;) {
    }
}

TEST(Scheduler, EqualsShareTheProcessorByTheTickAndLessUrgentTasksGetNone) {
    std::string turns;
    const auto take_turns = [&](char name, rtos::Ticks until) {
        while(rtos::tick_count() < until) {
            // A letter is added only when the processor has changed hands, so one letter stands
            // for one turn however often the loop runs.
            if(!turns.ends_with(name)) turns += name;
        }
    };
    rtos::delay(1);
    const rtos::Ticks until = rtos::tick_count() + 7;
    {
        const Thread low([&] { turns += 'l'; }, kLow);
        const Thread a([&] { take_turns('a', until); });
        const Thread b([&] { take_turns('b', until); });
        take_turns('t', until);
    }
    EXPECT_EQ(turns.substr(0, 7), "tabtabt");
    EXPECT_EQ(turns.find('l'), turns.size() - 1);
}

TEST(Scheduler, SleepersWakeOnTheirOwnTick) {
    rtos::delay(1);
    const rtos::Ticks start = rtos::tick_count();
    std::vector<rtos::Ticks> woke;
    const auto sleep = [&](rtos::Ticks ticks) {
        rtos::delay(ticks);
        woke.push_back(rtos::tick_count() - start);
    };
    {
        const Thread a([&] { sleep(30); }, kHigh);
        const Thread b([&] { sleep(10); }, kHigh);
        const Thread c([&] { sleep(30); }, kHigh);
        const Thread d([&] { sleep(20); }, kHigh);
    }
    EXPECT_EQ(woke, (std::vector<rtos::Ticks>{10, 20, 30, 30}));
}

TEST(Scheduler, NoTickIsLostHoweverCloseToItTheProcessorFallsAsleep) {
    const uint32_t cycles_per_tick = SystemCoreClock / rtos::kTicksPerSecond;
    rtos::delay(1);
    const uint32_t first_cycle = cpu::cycle_count();
    const rtos::Ticks first_tick = rtos::tick_count();

    // Each round stays busy for one call longer, until the last ones are busy past the tick.
    for(uint32_t calls = 0; calls < 100; ++calls) {
        const uint32_t start = cpu::cycle_count();
        while(cpu::cycle_count() - start < cycles_per_tick / 100 * 98) {
        }
        for(uint32_t call = 0; call < calls; ++call) {
            cpu::cycle_count();
        }
        rtos::delay(2);
    }
    const uint32_t cycles = cpu::cycle_count() - first_cycle;
    // Rounds the cycles to the nearest whole tick, as the two ends need not fall at the same point
    // within a tick: 250.4 ticks count as 250 and 250.6 as 251.
    EXPECT_EQ(rtos::tick_count() - first_tick, (cycles + cycles_per_tick / 2) / cycles_per_tick);
}

TEST(Scheduler, SwitchWaitsForTheEndOfAnInterruptACriticalSectionOrASuspension) {
    rtos::Semaphore go(1, 0);
    int wakes = 0;
    const Thread urgent(
        [&] {
            while(wakes < 3 && go.take(kWaitForever)) {
                ++wakes;
            }
        },
        kHigh);

    harness::in_interrupt([&] {
        go.give();
        EXPECT_EQ(wakes, 0);
    });
    EXPECT_EQ(wakes, 1);

    rtos::enter_critical();
    rtos::enter_critical();
    go.give();
    rtos::exit_critical();
    EXPECT_EQ(wakes, 1);
    rtos::exit_critical();
    EXPECT_EQ(wakes, 2);

    rtos::suspend_all();
    rtos::suspend_all();
    go.give();
    // The tick count has to go on while the scheduler is suspended, or spin() would not return.
    // The inner resume_all() switches nothing and gives false; the outermost one lets the urgent
    // thread run and gives true.
    spin(3);
    EXPECT_FALSE(rtos::resume_all());
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(rtos::resume_all());
    EXPECT_EQ(wakes, 3);
}

TEST(Scheduler, WaitingWhereNoSwitchCanHappenIsMisuse) {
    EXPECT_CRASH((rtos::suspend_all(), rtos::delay(1)), "FreeRTOS Assert");
    EXPECT_CRASH((rtos::enter_critical(), rtos::delay(1)), "FreeRTOS Assert");
    EXPECT_CRASH(harness::in_interrupt([] { rtos::delay(1); }), "FreeRTOS Assert");
}

TEST(Scheduler, TimeOutCountsDownAcrossChecks) {
    rtos::delay(1);
    rtos::TimeOut time_out{};
    rtos::Ticks remaining = 10;
    vTaskSetTimeOutState(&time_out);
    // A check that has not run out takes off the time that passed and starts anew from now: 10 - 4
    // = 6, then 6 - 4 = 2. The last 4 ticks exceed the 2 left, and the rest stops at 0 instead of
    // wrapping.
    for(const rtos::Ticks expected : {6U, 2U, 0U}) {
        rtos::delay(4);
        EXPECT_EQ(xTaskCheckForTimeOut(&time_out, &remaining), expected == 0);
        EXPECT_EQ(remaining, expected);
    }
}

TEST(Semaphore, WakesTheMostUrgentFirstAndEqualsInOrder) {
    rtos::Semaphore semaphore(1, 0);
    std::string order;
    const auto wait = [&](char name) {
        semaphore.take(kWaitForever);
        order += name;
    };
    const Thread a([&] { wait('a'); }, kHigh);
    const Thread b([&] { wait('b'); }, kHigher);
    const Thread c([&] { wait('c'); }, kHigh);
    // The semaphore holds one unit at most, yet no give is lost: the woken waiter is more urgent
    // than the test and takes the unit before the next give.
    for(int i = 0; i < 3; ++i) {
        semaphore.give();
    }
    EXPECT_EQ(order, "bac");
}

TEST(Semaphore, WaiterThatIsRobbedKeepsItsDeadline) {
    rtos::Semaphore semaphore(1, 0);
    rtos::Ticks waited = 0;
    Thread waiter(
        [&] {
            const rtos::Ticks start = rtos::tick_count();
            EXPECT_FALSE(semaphore.take(20));
            waited = rtos::tick_count() - start;
        },
        kLow);
    // The unit given after 12 ticks is taken back before the less urgent waiter gets to run. It
    // must then wait for the 8 ticks left and not for 20 more, which would make 32.
    rtos::delay(12);
    semaphore.give();
    EXPECT_TRUE(semaphore.take(0));
    waiter.join();
    EXPECT_EQ(waited, 20U);
}

TEST(Mutex, PriorityIsInheritedAlongAChainAndTakenBackOnATimeOut) {
    rtos::Mutex inner(rtos::Mutex::Kind::Normal);
    rtos::Mutex outer(rtos::Mutex::Kind::Normal);
    inner.take(0);
    const Thread middle(
        [&] {
            outer.take(0);
            inner.take(kWaitForever);
            inner.give();
            outer.give();
        },
        kHigh);
    EXPECT_EQ(own_priority(), kHigh);

    // This thread waits for outer, whose holder waits for inner, so its priority must pass through
    // the middle thread to the test. After 5 ticks it gives up, and the test falls back to kHigh
    // and not to its own priority, since the middle thread still waits.
    const Thread top([&] { EXPECT_FALSE(outer.take(5)); }, kHighest);
    EXPECT_EQ(own_priority(), kHighest);
    rtos::delay(10);
    EXPECT_EQ(own_priority(), kHigh);

    inner.give();
    EXPECT_EQ(own_priority(), KovaThreadPriorityNormal);
    EXPECT_EQ(outer.holder(), nullptr);
}

TEST(Mutex, HolderOfSeveralKeepsWhatTheOthersLendIt) {
    rtos::Mutex first(rtos::Mutex::Kind::Normal);
    rtos::Mutex second(rtos::Mutex::Kind::Recursive);
    first.take(0);
    second.take(0);
    second.take(0);
    const Thread a([&] { first.take(kWaitForever) && first.give(); }, kHigh);
    const Thread b([&] { second.take(kWaitForever) && second.give(); }, kHigher);

    // This give only undoes the second take of the recursive mutex, so b still waits and still
    // lends kHigher. After the next give, a's wait for the other mutex keeps the test at kHigh.
    second.give();
    EXPECT_EQ(own_priority(), kHigher);
    second.give();
    EXPECT_EQ(own_priority(), kHigh);
    first.give();
    EXPECT_EQ(own_priority(), KovaThreadPriorityNormal);
}

TEST(Mutex, ReleaserCannotTakeItBackAheadOfAWaiter) {
    rtos::Mutex mutex(rtos::Mutex::Kind::Normal);
    mutex.take(0);
    const Thread waiter([&] { mutex.take(kWaitForever) && mutex.give(); });
    rtos::delay(1);
    // The waiter is only as urgent as the test, so it need not run at once. The mutex must pass to
    // it within the give itself, unlike the semaphore's unit, which another task can take first.
    mutex.give();
    EXPECT_FALSE(mutex.take(0));
}

TEST(EventGroup, EveryWaiterSeesAPulseBeforeAnyClearsIt) {
    rtos::EventGroup group;
    std::vector<uint32_t> seen;
    const auto wait = [&](rtos::EventGroup::Condition condition) {
        seen.push_back(group.wait(condition, 50));
    };
    {
        const Thread any([&] { wait({.bits = 1, .all = false, .clear_on_exit = true}); }, kLow);
        const Thread all([&] { wait({.bits = 3, .all = true, .clear_on_exit = false}); }, kLow);
        const Thread none([&] { wait({.bits = 5, .all = true, .clear_on_exit = true}); }, kLow);
        rtos::delay(1);
        // The value 3 satisfies the first two waiters, while the third also needs 4. Both must see
        // 3 although the first asks for bit 1 to be cleared, and that is done by the time set()
        // returns 2. The third times out with 0, because clear(2) removes the rest.
        EXPECT_EQ(group.set(3), 2U);
        group.clear(2);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{3, 3, 0}));
}

TEST(EventGroup, InterruptsWorkThroughTheTimerTaskInOrderUntilItsQueueIsFull) {
    rtos::EventGroup group;
    harness::in_interrupt([&] {
        EXPECT_TRUE(group.set_from_isr(3) && group.clear_from_isr(1));
        EXPECT_EQ(group.get(), 0U);
        int accepted = 0;
        // The requests are carried out in order: setting 3 and clearing 1 leaves 2, and setting 4
        // makes 6. With the first two swapped the result would be 7. The limit of 1000 ends the
        // loop should the queue not refuse.
        while(accepted < 1000 && group.set_from_isr(4)) {
            ++accepted;
        }
        EXPECT_LT(accepted, 1000);
    });
    EXPECT_EQ(group.get(), 6U);
}

TEST(Queue, ResetReleasesEveryBlockedSender) {
    std::array<std::byte, 2> storage{};
    rtos::Queue queue(storage, 1);
    const auto send = [&] { EXPECT_TRUE(queue.send("x", 100)); };
    send();
    send();
    const Thread a(send, kHigh);
    const Thread b(send, kHigh);
    // Both threads are blocked on a full queue of two. If the reset woke just one of them, the
    // other would still be waiting and the count would be 1.
    queue.reset();
    EXPECT_EQ(queue.count(), 2U);
}

TEST(StreamBuffer, CarriesPiecesOfEverySizeAroundItsEnd) {
    std::array<std::byte, 8> storage{};
    rtos::StreamBuffer stream(storage, 1);
    std::vector<std::byte> sent(500);
    std::ranges::generate(sent, [n = uint8_t{0}]() mutable { return std::byte{++n}; });

    const Thread writer([&] {
        std::span<const std::byte> rest = sent;
        // Sizes run from 1 to 9, and 9 is more than the 8 bytes of storage, so the rest moves on
        // by what send() took and not by what it was offered.
        for(size_t size = 1; !rest.empty(); size = size % 9 + 1) {
            rest = rest.subspan(stream.send(rest.first(std::min(size, rest.size())), kWaitForever));
        }
    });
    std::vector<std::byte> received(sent.size());
    std::span<std::byte> rest = received;
    for(size_t size = 1; !rest.empty(); size = size % 4 + 1) {
        rest = rest.subspan(stream.receive(rest.first(std::min(size, rest.size())), kWaitForever));
    }
    EXPECT_EQ(received, sent);
}

} // namespace
