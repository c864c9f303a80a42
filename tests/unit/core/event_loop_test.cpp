/*
 * Drives an event loop through a fixture that allocates one loop per test, keeps the callbacks
 * alive and records in a string what ran. Subscriptions, timers and deferred calls are mostly set
 * up first and take effect once run_for runs the loop on the test's thread, while a second thread
 * stops it after a given number of ticks. Callbacks append to trace, so one string comparison
 * checks order and often timing too. The fixture does not free the loop, so a test that compares
 * heap sizes has to free it first.
 */
#include "lib/kova/core/event_loop.h"

#include <list>

#include <gmock/gmock.h>

#include "lib/kova/core/event_loop_i.h"
#include "lib/kova/core/event_loop_timer.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/stream_buffer.h"
#include "tests/unit/harness/harness.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Action = std::function<void()>;

void call(void* action) {
    (*static_cast<Action*>(action))();
}

void call_for_object(KovaEventLoopObject*, void* action) {
    call(action);
}

/// An object of the test's own, whose link the test notifies by hand.
struct Watched {
    KovaEventLoopLink event_loop_link;
};

uint32_t none(const Watched*) {
    return 0;
}

const KovaEventLoopContract& kWatchedContract = kova::kContractOf<Watched, none, none>;

class EventLoop : public testing::Test {
protected:
    /// A context for `call` that lasts as long as the test.
    void* keep(Action action) { return &actions_.emplace_back(std::move(action)); }

    void watch(kova::Queue<char>& queue, KovaEventLoopEvent event, Action action) {
        kova_event_loop_subscribe_message_queue(loop, queue.handle(), event, call_for_object,
                                                keep(std::move(action)));
    }

    // Starting is a request that the loop carries out when it runs, and the interval counts from
    // then. A timer started before run_for therefore still fires its full interval after started_.
    KovaEventLoopTimer* start_timer(KovaEventLoopTimerType type, uint32_t interval, Action action) {
        KovaEventLoopTimer* const timer =
            kova_event_loop_timer_alloc(loop, call, type, keep(std::move(action)));
        kova_event_loop_timer_start(timer, interval);
        return timer;
    }

    /// An action that notes its name and the time since the loop was last started.
    Action stamp(std::string name) {
        // The name is copied, but started_ is read through this when the action runs, so run_for
        // may set it after the stamp was made.
        return [=, this] { trace += name + std::to_string(kova_get_tick() - started_) + " "; };
    }

    void run_for(uint32_t ticks) {
        kova_delay_tick(1);
        started_ = kova_get_tick();
        const auto stop_later = [&] {
            kova_delay_tick(ticks);
            kova_event_loop_stop(loop);
        };
        // More urgent than the test, so it is already in its delay when the loop starts, and it
        // can stop the loop even if the loop never goes idle.
        const harness::Thread stopper(stop_later, KovaThreadPriorityHigh);
        kova_event_loop_run(loop);
    }

    // Must stay above loop: members are initialised in order, and this has to be read before the
    // loop takes its memory.
    const size_t free_heap_before = memmgr_get_free_heap();
    KovaEventLoop* const loop = kova_event_loop_alloc();
    std::string trace;

private:
    // A list, since its elements stay put when others are added: the loop holds raw pointers to
    // them, and some callbacks call keep while they are running themselves.
    std::list<Action> actions_;
    uint32_t started_ = 0;
};

TEST_F(EventLoop, ReadyObjectsTakeTurnsAndDeferredCallsComeBetween) {
    kova::Queue<char> letters(4);
    kova::Queue<char> digits(4);
    for(const char letter : {'a', 'b', 'c'}) {
        EXPECT_TRUE(letters.put(letter));
    }
    for(const char digit : {'1', '2'}) {
        EXPECT_TRUE(digits.put(digit));
    }
    watch(letters, KovaEventLoopEventIn, [&] { trace += *letters.get(0); });
    watch(digits, KovaEventLoopEventIn, [&] { trace += *digits.get(0); });
    kova_event_loop_pend_callback(loop, call, keep([&] {
                                      trace += '(';
                                      kova_event_loop_pend_callback(loop, call,
                                                                    keep([&] { trace += ')'; }));
                                  }));

    run_for(5);
    // The loop takes one item per turn and then moves on to the other queue. Deferred calls run
    // before the next object does, even one pended from within a deferred call, so both brackets
    // come between a and 1.
    EXPECT_EQ(trace, "a()1b2c");
    kova_event_loop_free(loop);
}

TEST_F(EventLoop, OutIsReadyWhileThereIsRoom) {
    kova::Queue<char> queue(3);
    watch(queue, KovaEventLoopEventOut, [&] { trace += queue.put('x', 0) ? "+" : "!"; });
    start_timer(KovaEventLoopTimerTypeOnce, 2, [&] { trace += *queue.get(0); });
    run_for(5);
    // Three puts fill the queue and the callback falls silent, so no ! appears. At tick 2 the
    // timer takes one x, which makes room for a fourth put.
    EXPECT_EQ(trace, "+++x+");
    kova_event_loop_free(loop);
}

TEST_F(EventLoop, AnEdgeComesOnceForEachSendThatLeavesTheTriggerLevel) {
    const kova::Owned<KovaStreamBuffer> stream{kova_stream_buffer_alloc(8, 4)};
    kova_event_loop_subscribe_stream_buffer(loop, stream.get(),
                                            KovaEventLoopEventIn | KovaEventLoopEventFlagEdge,
                                            call_for_object, keep(stamp("edge")));
    const auto send = [&] { EXPECT_EQ(kova_stream_buffer_send(stream.get(), "x", 1, 0), 1U); };
    KovaEventLoopTimer* const timer =
        start_timer(KovaEventLoopTimerTypePeriodic, 10, [&] { harness::in_interrupt(send); });

    run_for(55);
    // One byte goes in every 10 ticks and nothing takes it out. Up to tick 30 the buffer holds at
    // most 3 bytes, below the trigger level of 4. The sends at 40 and 50 leave 4 and 5, and each
    // gives one edge.
    EXPECT_EQ(trace, "edge40 edge50 ");
    kova_event_loop_timer_free(timer);
    kova_event_loop_free(loop);
}

TEST_F(EventLoop, AOnceCallbackMayFreeItsObject) {
    KovaSemaphore* const semaphore = kova_semaphore_alloc(3, 3);
    kova_event_loop_subscribe_semaphore(
        loop, semaphore, KovaEventLoopEventIn | KovaEventLoopEventFlagOnce, call_for_object,
        keep([&] {
            trace += "once";
            // The subscription is gone before the callback runs, which is what permits the free:
            // an object still subscribed refuses it, as MisuseStopsTheSystem checks for a queue.
            EXPECT_FALSE(kova_event_loop_is_subscribed(loop, semaphore));
            kova_semaphore_free(semaphore);
        }));
    run_for(5);
    EXPECT_EQ(trace, "once");
    kova_event_loop_free(loop);
    EXPECT_EQ(memmgr_get_free_heap(), free_heap_before);
}

TEST_F(EventLoop, ACallbackMayReplaceItselfAndCancelAnotherThatIsReady) {
    kova::Queue<char> first(1);
    kova::Queue<char> second(1);
    EXPECT_TRUE(first.put('a'));
    EXPECT_TRUE(second.put('b'));
    watch(first, KovaEventLoopEventIn, [&] {
        trace += "old ";
        // Both queues are ready at this point, so this must also cancel the turn that second has
        // coming; b never reaches the trace.
        kova_event_loop_unsubscribe(loop, second.handle());
        // Has to come before the new watch, because an object takes one subscription at a time.
        // The old action left a in the queue, so the new one finds it ready.
        kova_event_loop_unsubscribe(loop, first.handle());
        watch(first, KovaEventLoopEventIn, [&] { trace += *first.get(0); });
    });
    watch(second, KovaEventLoopEventIn, [&] { trace += *second.get(0); });
    run_for(5);
    EXPECT_EQ(trace, "old a");
    kova_event_loop_free(loop);
}

TEST_F(EventLoop, ANotificationOfBothKindsReachesTheWatcherOfEach) {
    Watched filled;
    Watched emptied;
    kova::subscribe(loop, &filled, kWatchedContract,
                    KovaEventLoopEventIn | KovaEventLoopEventFlagEdge, call_for_object,
                    keep([&] { trace += "in "; }));
    kova::subscribe(loop, &emptied, kWatchedContract,
                    KovaEventLoopEventOut | KovaEventLoopEventFlagEdge, call_for_object,
                    keep([&] { trace += "out "; }));
    kova_event_loop_link_notify(&filled.event_loop_link, KovaEventLoopEventMask);
    kova_event_loop_link_notify(&emptied.event_loop_link, KovaEventLoopEventMask);
    run_for(2);
    EXPECT_EQ(trace, "in out ");

    EXPECT_CRASH(kova_event_loop_link_notify(&filled.event_loop_link, KovaEventLoopEventFlagEdge),
                 "Fatal Error");
    kova_event_loop_unsubscribe(loop, &filled);
    kova_event_loop_unsubscribe(loop, &emptied);
    kova_event_loop_free(loop);
}

TEST_F(EventLoop, CustomEventsMergeAndWaitForTheirCallback) {
    harness::in_interrupt([&] {
        kova_event_loop_set_custom_event(loop, 0x1);
        kova_event_loop_set_custom_event(loop, 0x4);
    });
    // No callback is set yet, so the loop has to keep the events; 0x1 and 0x4 arrive later as one
    // call with 0x5.
    run_for(2);

    std::vector<uint32_t> calls;
    const auto collect = [](uint32_t events, void* context) {
        static_cast<std::vector<uint32_t>*>(context)->push_back(events);
    };
    kova_event_loop_set_custom_event_callback(loop, collect, &calls);
    run_for(2);
    EXPECT_THAT(calls, ElementsAre(0x5));
}

TEST_F(EventLoop, TheExitSignalStopsIt) {
    KovaThread* const self = kova_thread_get_current();
    const KovaThreadSignalCallback handler = kova_thread_get_signal_callback(self);
    EXPECT_FALSE(handler(KovaSignalCustom, nullptr, loop));
    // The exit comes before the loop runs, so the stop has to be remembered, or the run below
    // would not return.
    EXPECT_TRUE(handler(KovaSignalExit, nullptr, loop));
    kova_event_loop_run(loop);

    kova_event_loop_free(loop);
    EXPECT_EQ(kova_thread_get_signal_callback(self), nullptr);
}

TEST_F(EventLoop, FreeingItDropsWhatWasLeftAndSaysSo) {
    // Freeing a timer is also a request. The loop does not run in this test, so that request and
    // the pended call are both still waiting when the loop is freed.
    kova_event_loop_timer_free(start_timer(KovaEventLoopTimerTypeOnce, 1, stamp("timer")));
    kova_event_loop_pend_callback(loop, call, keep(stamp("call")));
    kova_event_loop_free(loop);

    EXPECT_EQ(trace, "");
    EXPECT_THAT(harness::take_log(), HasSubstr("Some events were not processed: 0xc\r\n"));
    EXPECT_EQ(memmgr_get_free_heap(), free_heap_before);
}

TEST_F(EventLoop, MisuseStopsTheSystem) {
    kova::Queue<char> queue(1);
    // A subscription names one kind of event, in or out, not both.
    EXPECT_CRASH(watch(queue, KovaEventLoopEventMask, {}), "Fatal Error");
    EXPECT_CRASH(kova_event_loop_unsubscribe(loop, queue.handle()), "kova_check failed");

    watch(queue, KovaEventLoopEventIn, {});
    EXPECT_CRASH(watch(queue, KovaEventLoopEventOut, {}), "kova_check failed");
    EXPECT_CRASH(kova_message_queue_free(queue.handle()), "kova_check failed");
    EXPECT_CRASH(harness::Thread([&] { kova_event_loop_run(loop); }), "Helper] kova_check failed");

    KovaEventLoopTimer* const timer = start_timer(KovaEventLoopTimerTypeOnce, 1, {});
    EXPECT_CRASH(kova_event_loop_free(loop), "kova_check failed");
    kova_event_loop_timer_free(timer);
    // The loop has not run since the timer was freed, yet the timer already refuses further use.
    EXPECT_CRASH(kova_event_loop_timer_stop(timer), "kova_check failed");
    kova_event_loop_free(loop);
}

TEST_F(EventLoop, TimersFireByDeadlineAndThenInTheOrderStarted) {
    KovaEventLoopTimer* const first = start_timer(KovaEventLoopTimerTypeOnce, 100, stamp("a"));
    start_timer(KovaEventLoopTimerTypeOnce, 50, stamp("b"));
    start_timer(KovaEventLoopTimerTypeOnce, 100, stamp("c"));
    start_timer(KovaEventLoopTimerTypeOnce, 0, stamp("d"));
    EXPECT_FALSE(kova_event_loop_timer_is_running(first));
    start_timer(KovaEventLoopTimerTypeOnce, 99,
                [&] { EXPECT_TRUE(kova_event_loop_timer_is_running(first)); });

    run_for(300);
    EXPECT_EQ(trace, "d0 b50 a100 c100 ");
    EXPECT_FALSE(kova_event_loop_timer_is_running(first));
}

TEST_F(EventLoop, APeriodicTimerSkipsMissedPeriodsAndKeepsItsPhase) {
    start_timer(KovaEventLoopTimerTypePeriodic, 100, stamp("p"));
    start_timer(KovaEventLoopTimerTypeOnce, 0, [] { kova_delay_tick(350); });
    run_for(550);
    // The callback at 0 holds the loop until 350, past the deadlines at 100, 200 and 300. Together
    // these give one late call, and the next ones come at 400 and 500, not at 450 and 550.
    EXPECT_EQ(trace, "p350 p400 p500 ");
}

TEST_F(EventLoop, APeriodicTimerOfNoLengthStarvesNothing) {
    int calls = 0;
    start_timer(KovaEventLoopTimerTypePeriodic, 0, [&] { ++calls; });
    start_timer(KovaEventLoopTimerTypeOnce, 2, stamp("other"));
    run_for(4);
    EXPECT_GT(calls, 10);
    EXPECT_EQ(trace, "other2 ");
}

TEST_F(EventLoop, TheLatestRequestWins) {
    kova_event_loop_timer_stop(start_timer(KovaEventLoopTimerTypeOnce, 5, stamp("stopped")));
    KovaEventLoopTimer* const moved = start_timer(KovaEventLoopTimerTypeOnce, 20, stamp("moved"));
    KovaEventLoopTimer* const freed = start_timer(KovaEventLoopTimerTypeOnce, 12, stamp("freed"));

    // By the time that this deferred call frees the timer, the timer is already due.
    const Action late_changes = [&] {
        kova_delay_tick(5);
        kova_event_loop_timer_free(freed);
        kova_event_loop_timer_start(moved, 30);
    };
    start_timer(KovaEventLoopTimerTypeOnce, 10,
                [&] { kova_event_loop_pend_callback(loop, call, keep(late_changes)); });
    run_for(100);
    // The timer at 10 pends the deferred call, which lasts until 15. By then freed is 3 ticks
    // overdue and still must not fire. The other timer gets 30 ticks from 15 in place of its
    // deadline at 20, hence 45.
    EXPECT_EQ(trace, "moved45 ");
}

TEST_F(EventLoop, ATimerStoppedTogetherWithTheLoopDoesNotBlockTheOthers) {
    KovaEventLoopTimer* const stopped =
        start_timer(KovaEventLoopTimerTypeOnce, 5, stamp("stopped"));
    start_timer(KovaEventLoopTimerTypeOnce, 10, [&] { trace += "other"; });
    start_timer(KovaEventLoopTimerTypeOnce, 1, [&] {
        kova_event_loop_timer_stop(stopped);
        kova_event_loop_stop(loop);
    });
    // Returns at tick 1, perhaps before the request to stop the timer has been carried out. The
    // second run has to cope with what is left and still reach the timer due at 10.
    kova_event_loop_run(loop);
    run_for(20);
    EXPECT_EQ(trace, "other");
}

TEST_F(EventLoop, TheTickMakesUpForEveryPeriod) {
    loop->tick = {.interval = 10, .callback = call, .callback_context = keep(stamp("t"))};
    start_timer(KovaEventLoopTimerTypeOnce, 10, [] { kova_delay_tick(15); });
    run_for(35);
    // The callback at 10 holds the loop until 25. The ticks due at 10 and 20 are both made up
    // then, unlike the missed periods of a periodic timer, and the one at 30 is on time.
    EXPECT_EQ(trace, "t25 t25 t30 ");
}

} // namespace
