/*
 * Runs the Matter event loop, its timers, the clock and the connectivity events, mostly against
 * exact times and orders. Callbacks add to `calls` through record, which also checks that the loop
 * holds the stack lock, and the tests then compare the ids and the milliseconds since `epoch`.
 * Tests that call init_stack can fill the queue before run_loop starts to empty it, while those
 * that call start_stack have the loop running from the beginning. Timers are started with the
 * stack locked.
 */
#include <numeric>

#include "platform/matter/core/logging.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/system/clock.h"
#include "platform/matter/system/layer.h"
#include "tests/unit/matter_platform/stack_fixture.h"

namespace chip::DeviceLayer {
namespace {

using System::SystemLayer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

/// What has been called back, and how many milliseconds after `epoch`.
std::vector<std::pair<intptr_t, uint64_t>> calls;
// Tests that check times set this to the current time first; the others look only at the ids.
uint64_t epoch = 0;

void record(intptr_t id) {
    EXPECT_TRUE(PlatformMgr().IsChipStackLockedByCurrentThread());
    calls.emplace_back(id, System::Now() - epoch);
}

void on_timer(System::Layer*, void* id) {
    record(reinterpret_cast<intptr_t>(id));
}

// The number travels inside the pointer, which is never dereferenced. Together with the callback
// it identifies a timer.
void* id(intptr_t number) {
    return reinterpret_cast<void*>(number);
}

std::vector<intptr_t> called_ids() {
    std::vector<intptr_t> ids;
    for(const auto& call : calls) {
        ids.push_back(call.first);
    }
    return ids;
}

// The numbers from 0 to count - 1, so up_to(3) gives 0, 1, 2.
std::vector<intptr_t> up_to(size_t count) {
    std::vector<intptr_t> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

using MatterLoop = StackFixture;

TEST_F(MatterLoop, AFullQueueRefusesTheNextPostAndLosesNoOther) {
    // Before the stack is initialised work is refused, yet the lock counts as held by the caller.
    EXPECT_EQ(PlatformMgr().ScheduleWork(record), Error::kInternal);
    EXPECT_TRUE(PlatformMgr().IsChipStackLockedByCurrentThread());
    init_stack();

    // The queue has 64 places and nothing empties it until run_loop, so the next post is the first
    // to fail.
    for(const intptr_t number : up_to(64)) {
        ASSERT_OK(PlatformMgr().ScheduleWork(record, number));
    }
    EXPECT_EQ(Code(PlatformMgr().ScheduleBackgroundWork(record)), 0x01FFFFFEu);
    EXPECT_THAT(harness::take_log(), HasSubstr("Failed to schedule background work: 1fffffe"));
    EXPECT_CRASH(PlatformMgr().PostEventOrDie({.type = DeviceEventType::kDnssdRestartNeeded}),
                 "Failed to post event 32787: 1fffffe");

    run_loop();
    EXPECT_EQ(called_ids(), up_to(64));
    // A second call must return at once and log an error. If it ran a loop of its own, the test
    // would hang here.
    PlatformMgr().RunEventLoop();
    EXPECT_THAT(harness::take_log(), HasSubstr("while it is already running"));
}

TEST_F(MatterLoop, WorkFromSeveralThreadsRunsInEachOnesOrder) {
    start_stack();
    const auto poster = [](intptr_t remainder) {
        return [remainder] {
            for(intptr_t number = remainder; number < 600; number += 3) {
                EXPECT_OK(PlatformMgr().ScheduleWork(record, number));
                // The short pauses mix the three threads and give the loop time to catch up, as
                // each posts 200 numbers and the queue holds 64.
                if(number % 20 < 3) kova_delay_tick(1);
            }
        };
    };
    {
        const harness::Thread low(poster(0), KovaThreadPriorityLow);
        const harness::Thread normal(poster(1));
        const harness::Thread high(poster(2), KovaThreadPriorityHigh);
    }
    kova_delay_ms(10);

    // For each thread, the number that has to come next. For 4 the entry is next[1], which must be
    // 4 and becomes 7.
    std::array<intptr_t, 3> next = {0, 1, 2};
    for(const intptr_t number : called_ids()) {
        ASSERT_EQ(number, std::exchange(next[number % 3], number + 3));
    }
    // The order alone would not show that numbers are missing at the end.
    EXPECT_EQ(calls.size(), 600u);
}

TEST_F(MatterLoop, TimersFromAnotherThreadWakeItOnTime) {
    start_stack();
    System::Layer& layer = SystemLayer();
    {
        const StackLock lock;
        // With the lock held no callback can run, so all the timers count from the same moment.
        epoch = System::Now();
        for(const auto& [number, delay] :
            {std::pair{1, 300}, {2, 100}, {3, 100}, {4, 50}, {5, 10}, {6, 200}, {7, 20}}) {
            ASSERT_OK(layer.StartTimer(delay, on_timer, id(number)));
        }
        // Starting a timer again replaces it, so 1 is called once at 30 and not at 300.
        ASSERT_OK(layer.StartTimer(30, on_timer, id(1)));
        // Extending only ever lengthens: 4 moves from 50 to 150, while 6 has 200 left and keeps
        // them. An extension to 0 is an error and leaves 7 at 20.
        ASSERT_OK(layer.ExtendTimerTo(150, on_timer, id(4)));
        ASSERT_OK(layer.ExtendTimerTo(150, on_timer, id(6)));
        EXPECT_EQ(layer.ExtendTimerTo(0, on_timer, id(7)), Error::kInvalidArgument);
        layer.CancelTimer(on_timer, id(5));
        // CancelTimer does not touch scheduled work, even with the same callback and argument, so
        // 8 is still called, at 0.
        ASSERT_OK(layer.ScheduleWork(on_timer, id(8)));
        layer.CancelTimer(on_timer, id(8));

        EXPECT_EQ(layer.GetRemainingTime(on_timer, id(6)), 200u);
        EXPECT_FALSE(layer.IsTimerActive(on_timer, id(5)));
    }
    kova_delay_ms(1000);
    // 2 and 3 are due together and are called in the order they were started.
    EXPECT_THAT(calls, ElementsAre(Pair(8, 0), Pair(7, 20), Pair(1, 30), Pair(2, 100), Pair(3, 100),
                                   Pair(4, 150), Pair(6, 200)));

    EXPECT_CRASH(std::ignore = layer.StartTimer(1, on_timer, nullptr), "not locked");
}

TEST_F(MatterLoop, TimersAndWorkShareThePoolAndGiveItBack) {
    start_stack();
    // The second round can only succeed if the first gave all its nodes back.
    for(int round = 0; round < 2; ++round) {
        calls.clear();
        {
            // The count of hours has the 32nd node.
            const StackLock lock;
            ASSERT_OK(SystemLayer().ScheduleWork(on_timer, id(0)));
            for(intptr_t number = 1; number < 31; ++number) {
                ASSERT_OK(SystemLayer().StartTimer(5, on_timer, id(number)));
            }
            EXPECT_EQ(SystemLayer().StartTimer(5, on_timer, id(31)), Error::kNoMemory);
            EXPECT_EQ(SystemLayer().ScheduleWork(on_timer, id(31)), Error::kNoMemory);
            // Restarting a timer needs no further node, so it works with the pool empty. Timer 30
            // moves to 6 ms and is still the last one called.
            EXPECT_OK(SystemLayer().StartTimer(6, on_timer, id(30)));
        }
        kova_delay_ms(10);
        EXPECT_EQ(called_ids(), up_to(31));
    }
}

void restart_at_once(System::Layer* layer, void*) {
    record(0);
    // True only in the first call, so one event is waiting while the timer goes on restarting
    // itself without delay.
    if(calls.size() == 1) {
        EXPECT_OK(PlatformMgr().ScheduleWork(record, 1));
    }
    if(calls.size() < 40) {
        EXPECT_OK(layer->StartTimer(0, restart_at_once, nullptr));
    }
}

TEST_F(MatterLoop, ARestlessTimerYieldsToEventsAfter32Calls) {
    start_stack();
    {
        const StackLock lock;
        ASSERT_OK(SystemLayer().StartTimer(1, restart_at_once, nullptr));
    }
    kova_delay_ms(10);
    std::vector<intptr_t> expected(40);
    // The timer is called 32 times, with id 0, before the loop turns to the waiting event. The
    // event counts towards the 40, so seven more timer calls follow.
    expected[32] = 1;
    EXPECT_EQ(called_ids(), expected);
}

/// Work that takes a millisecond, and never lets the queue run empty.
void flood(intptr_t) {
    if(System::Now() - epoch > 1000) return;
    // Posted before the delay, so the next event is already waiting when this one returns.
    EXPECT_OK(PlatformMgr().ScheduleWork(flood));
    kova_delay_tick(1);
}

TEST_F(MatterLoop, AFloodOfEventsHoldsUpNeitherTheLockNorTheTimers) {
    start_stack();
    epoch = System::Now();
    ASSERT_OK(PlatformMgr().ScheduleWork(flood));
    kova_delay_ms(10);
    {
        const StackLock lock;
        EXPECT_LT(System::Now() - epoch, 100u);
        // Moving `epoch` also prolongs the flood, which therefore outlasts the timer measured
        // here.
        epoch = System::Now();
        ASSERT_OK(SystemLayer().StartTimer(100, on_timer, id(1)));
    }
    kova_delay_ms(200);
    // The timer may be late by the one event that is being handled when it falls due.
    EXPECT_THAT(calls, ElementsAre(Pair(1, testing::Le(101u))));
}

TEST_F(MatterLoop, TheRealTimeCountsFromTheYear2000) {
    System::Clock::ClockBase& clock = System::SystemClock();
    uint64_t time = 0;
    EXPECT_EQ(clock.GetClock_RealTimeMS(time), Error::kRealTimeNotSynced);
    // Time spent before the stack is initialised must not count: of these 5000 ms and the 700
    // below, only the 700 may show.
    kova_delay_ms(5000);
    init_stack();
    kova_delay_ms(700);
    ASSERT_OK(clock.GetClock_RealTimeMS(time));
    // The constant is the start of the year 2000 in milliseconds since 1970, so the clock reports
    // Unix time.
    EXPECT_NEAR(static_cast<double>(time - 946'684'800'000), 700, 20);

    uint64_t in_interrupt = 0;
    harness::in_interrupt([&] { in_interrupt = clock.GetMonotonicMicroseconds64(); });
    EXPECT_EQ(in_interrupt, System::Now() * 1000);
}

class MatterConnectivity : public StackFixture {
protected:
    using Event = std::pair<int, int>;

    MatterConnectivity() {
        init_stack();
        const auto argument = reinterpret_cast<intptr_t>(&events_);
        // The same handler and argument are registered twice on purpose. The expected lists hold
        // each event once, so the second registration must have no effect.
        EXPECT_OK(PlatformMgr().AddEventHandler(on_event, argument));
        EXPECT_OK(PlatformMgr().AddEventHandler(on_event, argument));
    }

    static void on_event(const ChipDeviceEvent* event, intptr_t events) {
        using enum DeviceEventType;
        // Stays 0 for events without a value to compare, such as 0x8013.
        int value = 0;
        if(event->type == kWiFiConnectivityChange) value = static_cast<int>(event->wifi);
        if(event->type == kInternetConnectivityChange)
            value = static_cast<int>(event->internet.ipv6);
        if(event->type == kInterfaceIpAddressChanged) value = static_cast<int>(event->address);
        reinterpret_cast<std::vector<Event>*>(events)->emplace_back(static_cast<int>(event->type),
                                                                    value);
    }

    std::vector<Event> events_after(WifiBackendState state) {
        kova_pubsub_publish(wifi_, &state);
        kova_delay_ms(5);
        // Returns what has been gathered and leaves the list empty, so each call sees only its own
        // events.
        return std::exchange(events_, {});
    }

    const std::vector<Event> kGained = {{0x8000, 1}, {0x8002, 1}, {0x800E, 2}, {0x8013, 0}};
    const std::vector<Event> kLost = {{0x8000, -1}, {0x8002, -1}, {0x800E, 3}, {0x8013, 0}};
    std::vector<Event> events_;
};

TEST_F(MatterConnectivity, EveryStateRaisesFourEvents) {
    run_loop();
    EXPECT_EQ(events_after(WifiBackendStateConnected), kGained);
    EXPECT_EQ(events_after(WifiBackendStateConnected), kGained);
    EXPECT_EQ(events_after(WifiBackendStateReconnecting), kLost);
    EXPECT_EQ(events_after(WifiBackendStateDisconnected), kLost);
}

TEST_F(MatterConnectivity, ChangesBeforeTheLoopRunsComeToTheLastOne) {
    for(int i = 0; i < 100; ++i) {
        // With no loop running the result is empty and of no use here; the call only publishes the
        // state.
        events_after(WifiBackendStateDisconnected);
        events_after(WifiBackendStateConnected);
    }
    run_loop();
    // 200 changes at four events each would overflow the queue of 64, so only the latest state may
    // be kept until the loop runs.
    EXPECT_EQ(events_, kGained);
}

TEST(MatterLog, ALineIsFormattedOnlyOnce) {
    // The argument contains a format directive of its own, which has to appear in the log
    // unchanged.
    LogProgress(LogModule::kServer, "%s", "100%d");
    LogDetail(LogModule::kUnnamed, "quiet");
    const std::string log = harness::take_log();
    EXPECT_THAT(log, HasSubstr("[I][Matter] \033[0m\b[SVR] 100%d\r\n"));
    EXPECT_THAT(log, HasSubstr("[D][Matter] \033[0m\b[-] quiet\r\n"));
}

} // namespace
} // namespace chip::DeviceLayer
