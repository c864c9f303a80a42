/*
 * Covers the life of threads, their flags and the list that reports on them. Threads are started,
 * joined, restarted and freed, with state callbacks, heap size and log text as evidence. Helpers
 * supply small thread bodies and a way to run code in a bare kernel task, where calls that need a
 * thread object behave differently. Many cases rest on priority: a high one makes the new thread
 * run before its creator's next step.
 */
#include "lib/kova/core/thread.h"

#include <gmock/gmock.h>

#include "lib/kova/core/kernel.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/thread_i.h"
#include "lib/kova/core/thread_list.h"
#include "platform/rtos/task.h"
#include "tests/unit/harness/harness.h"

namespace {

using testing::ElementsAre;
using testing::Pair;

int32_t count_run(void* runs) {
    // Workers made without a counter pass null, as some tests need just the thread object.
    if(runs) ++*static_cast<int*>(runs);
    return 0;
}

int32_t end_holding_a_mutex(void*) {
    // The mutex is never released, so the thread ends while its task still holds it.
    EXPECT_EQ(kova_mutex_acquire(kova_mutex_alloc(KovaMutexTypeNormal), 0), KovaStatusOk);
    return 0;
}

KovaThread* make_worker(int* runs = nullptr) {
    return kova_thread_alloc_ex("Worker", 1024, count_run, runs);
}

// Runs `body` in a kernel task that has no thread object, as the kernel's own tasks have none.
void in_plain_task(const std::function<void()>& body) {
    // Static storage is shared by all calls, so one plain task may exist at a time. The job, in
    // contrast, lives on the caller's stack, which is why the caller must not return before the
    // body is done.
    static rtos::Task record;
    static std::array<rtos::StackWord, 1024> stack;
    struct Job {
        const std::function<void()>& body;
        bool done = false;
    } job{body};

    const auto run = [](void* argument) {
        auto& own = *static_cast<Job*>(argument);
        own.body();
        own.done = true;
        // A task function must not return in this kernel, so the task parks itself here until the
        // caller deletes it.
        rtos::suspend_task(*rtos::current_task());
    };
    rtos::create_task(record, run, &job, "Plain", KovaThreadPriorityHigh, stack);
    while(!job.done) {
        kova_delay_tick(1);
    }
    rtos::delete_task(record);
}

TEST(Thread, EachStateIsAnnouncedByTheThreadThatBringsItAbout) {
    static std::vector<std::pair<KovaThreadState, std::string>> changes;
    int runs = 0;
    const kova::Owned<KovaThread> thread{make_worker(&runs)};
    // The callback notes the name of the task it runs in, which tells who announced the change.
    kova_thread_set_state_callback(thread.get(), [](KovaThread*, KovaThreadState state, void*) {
        changes.emplace_back(state, rtos::current_task()->name.data());
    });

    // The second round shows that a joined thread can be started again and goes through the same
    // states.
    for(const int expected_runs : {1, 2}) {
        changes.clear();
        kova_thread_start(thread.get());
        EXPECT_TRUE(kova_thread_join(thread.get()));
        EXPECT_EQ(runs, expected_runs);
        // The starter announces the start and the thread its own running and stopping. The final
        // state comes from another task, since a thread cannot report that its own task is gone.
        EXPECT_THAT(changes, ElementsAre(Pair(KovaThreadStateStarting, "Test"),
                                         Pair(KovaThreadStateRunning, "Worker"),
                                         Pair(KovaThreadStateStopping, "Worker"),
                                         Pair(KovaThreadStateStopped, "Init")));
    }
}

TEST(Thread, MoreThreadsThanTheScrubQueueHoldsFreeThemselvesAndLeakNothing) {
    const size_t free_before = memmgr_get_free_heap();
    int runs = 0;
    for(int count = 0; count < 20; ++count) {
        KovaThread* const thread = make_worker(&runs);
        kova_thread_set_state_callback(thread, [](KovaThread* self, KovaThreadState state, void*) {
            // Freeing is allowed here because the stopped state is announced from outside the
            // thread.
            if(state == KovaThreadStateStopped) kova_thread_free(self);
        });
        kova_thread_start(thread);
    }
    // Nobody joins these threads, so the pause gives them time to end and be freed before the heap
    // is measured.
    kova_delay_ms(10);
    EXPECT_EQ(runs, 20);
    EXPECT_EQ(memmgr_get_free_heap(), free_before);
}

TEST(Thread, TheApplicationIdIsInherited) {
    EXPECT_STREQ(kova_thread_get_appid(kova_thread_get_current_id()), "driver");
    EXPECT_STREQ(kova_thread_get_appid(rtos::idle_task()), "system");
    harness::in_interrupt(
        [] { EXPECT_STREQ(kova_thread_get_appid(kova_thread_get_current_id()), "system"); });

    // The child gives the answer, not the parent, so the id must have passed from one thread to
    // the next.
    const KovaThreadCallback ask_a_child = [](void* answer) -> int32_t {
        const harness::Thread child([answer] {
            *static_cast<std::string*>(answer) =
                kova_thread_get_appid(kova_thread_get_current_id());
        });
        return 0;
    };
    in_plain_task([] {
        EXPECT_EQ(kova_thread_get_current(), nullptr);
        EXPECT_STREQ(kova_thread_get_appid(kova_thread_get_current_id()), "system");
        // Its creator has no thread object to inherit from, which gives "unknown", although the
        // creator itself counts as "system".
        const kova::Owned<KovaThread> orphan{kova_thread_alloc()};
        EXPECT_STREQ(orphan->appid, "unknown");
    });

    // A null id is a case of its own: the child then reports "unknown".
    for(const char* appid : {"lights", static_cast<const char*>(nullptr)}) {
        std::string inherited;
        const kova::Owned<KovaThread> parent{
            kova_thread_alloc_ex(nullptr, 1024, ask_a_child, &inherited)};
        kova_thread_set_appid(parent.get(), appid);
        kova_thread_start(parent.get());
        kova_thread_join(parent.get());
        EXPECT_EQ(inherited, appid ? appid : "unknown");
    }
}

TEST(Thread, ATracedThreadReportsWhatItLeaked) {
    const KovaThreadCallback leak = [](void*) -> int32_t { return pvPortMalloc(1008) != nullptr; };
    const kova::Owned<KovaThread> thread{kova_thread_alloc_ex("Leaky", 1024, leak, nullptr)};
    // Must be set before the start, so that the thread's whole run is counted.
    thread->heap_trace_enabled = true;
    kova_thread_start(thread.get());
    kova_thread_join(thread.get());
    // The balance is 16 bytes above the 1008 requested, so it counts the size of the heap block
    // and not the request.
    EXPECT_THAT(harness::take_log(),
                testing::ContainsRegex("\\[E].*Leaky allocation balance: 1024"));
}

TEST(Thread, MisuseStopsTheSystem) {
    // Zero, a size that is no multiple of four, and one of 262144 bytes are all refused.
    for(const size_t size : {0, 1022, 0x40000}) {
        EXPECT_CRASH(kova_thread_set_stack_size(make_worker(), size), "kova_check failed");
    }
    EXPECT_CRASH(kova_thread_start(kova_thread_alloc()), "kova_check failed");
    EXPECT_CRASH(kova_thread_free(kova_thread_get_current()), "kova_check failed");
    EXPECT_CRASH(kova_thread_join(kova_thread_get_current()), "kova_check failed");

    KovaThread* const service = kova_thread_alloc_service("Quitter", 1024, count_run, nullptr);
    // High priority makes the service run and return inside the start call, where the crash is
    // expected.
    kova_thread_set_priority(service, KovaThreadPriorityHigh);
    EXPECT_CRASH(kova_thread_start(service), "\\[Quitter] Service threads MUST NOT return");

    // No one could delete its task, so it is the one to blame.
    KovaThread* const holder = kova_thread_alloc_ex("Holder", 1024, end_holding_a_mutex, nullptr);
    EXPECT_CRASH(
        {
            kova_thread_start(holder);
            kova_thread_join(holder);
        },
        "\\[Holder] FreeRTOS Assert");
}

TEST(ThreadFlags, WaitingForAllCollectsFlagsThatArriveApart) {
    const KovaThreadId self = kova_thread_get_current_id();
    // The flags arrive 5 ms apart, the second from an interrupt. The wait must keep the first
    // while it sleeps on for the other.
    const harness::Thread setter([self] {
        kova_thread_flags_set(self, 0x1);
        kova_delay_ms(5);
        harness::in_interrupt([self] { kova_thread_flags_set(self, 0x2); });
    });
    EXPECT_EQ(kova_thread_flags_wait(0x3, KovaFlagWaitAll, 100), 0x3U);
    // The wait for all has cleared both flags. With a timeout of zero the lack of flags is a
    // resource error and not a timeout.
    EXPECT_EQ(kova_thread_flags_wait(0x3, KovaFlagWaitAny, 0), KovaFlagErrorResource);
}

TEST(ThreadFlags, AFlagThatOneWaitLeavesIsThereForTheNext) {
    EXPECT_EQ(kova_thread_flags_set(kova_thread_get_current_id(), 0x5), 0x5U);
    // The result shows the flags as they were before clearing, so 0x5 comes back although 0x1
    // alone is removed. 0x4 stays, is read without clearing, then taken, and the last wait runs
    // out of time.
    EXPECT_EQ(kova_thread_flags_wait(0x1, KovaFlagWaitAny, 0), 0x5U);
    EXPECT_EQ(kova_thread_flags_wait(0x4, KovaFlagNoClear, 0), 0x4U);
    EXPECT_EQ(kova_thread_flags_wait(0x4, KovaFlagWaitAny, 10), 0x4U);
    EXPECT_EQ(kova_thread_flags_wait(0x4, KovaFlagWaitAny, 10), KovaFlagErrorTimeout);
}

TEST(ThreadFlags, OtherFlagsDoNotProlongAWait) {
    const KovaThreadId self = kova_thread_get_current_id();
    const harness::Thread noise([self] {
        // These flags wake the waiter about every 3 ticks for some 60 ticks. If each wake
        // restarted the timeout, the wait would last far beyond its 20 ticks.
        for(int count = 0; count < 20; ++count) {
            kova_thread_flags_set(self, 0x2);
            kova_delay_tick(3);
        }
    });
    const uint32_t start = kova_get_tick();
    EXPECT_EQ(kova_thread_flags_wait(0x1, KovaFlagWaitAny, 20), KovaFlagErrorTimeout);
    EXPECT_EQ(kova_get_tick() - start, 20U);
}

TEST(ThreadFlags, BadCallsAreRefused) {
    EXPECT_EQ(kova_thread_flags_set(nullptr, 1), KovaFlagErrorParameter);
    // Flags and error codes share one return value, so the error bit cannot serve as a flag.
    EXPECT_EQ(kova_thread_flags_set(kova_thread_get_current_id(), KovaFlagError),
              KovaFlagErrorParameter);
    EXPECT_EQ(kova_thread_flags_wait(KovaFlagError, KovaFlagWaitAny, 0), KovaFlagErrorParameter);
    harness::in_interrupt(
        [] { EXPECT_EQ(kova_thread_flags_wait(1, KovaFlagWaitAny, 0), KovaFlagErrorISR); });
    // Flags belong to a thread object, and a plain task has none to wait on.
    EXPECT_CRASH(in_plain_task([] { kova_thread_flags_wait(1, KovaFlagWaitAny, 0); }),
                 "\\[Plain] kova_check failed");
}

// Returns the first item with that name, or null. The list owns the item, so the pointer should
// not be kept across another enumeration.
const KovaThreadListItem* find(KovaThreadList* list, std::string_view name) {
    for(size_t position = 0; position < kova_thread_list_size(list); ++position) {
        const KovaThreadListItem* const item = kova_thread_list_get_at(list, position);
        if(item->name == name) return item;
    }
    return nullptr;
}

TEST(ThreadList, SharesFollowTheTimeThatEachTaskRan) {
    const kova::Owned<KovaThreadList> list{kova_thread_list_alloc()};
    kova_delay_ms(1);
    ASSERT_TRUE(kova_thread_enumerate(list.get()));
    // A share needs two looks to compare, so the first one reports 0.
    EXPECT_EQ(find(list.get(), "Test")->cpu, 0);

    // This delay keeps the processor busy for 25 ms, while the next one sleeps for 75 ticks of a
    // millisecond and leaves them to the idle task. Of the 100 ms between the looks that makes 25
    // and 75 percent.
    kova_delay_us(25'000);
    kova_delay_tick(75);
    kova_thread_enumerate(list.get());

    const KovaThreadListItem& self = *find(list.get(), "Test");
    EXPECT_NEAR(self.cpu, 25, 1);
    EXPECT_STREQ(self.state, "Running");
    EXPECT_EQ(self.stack_size, 1024U);
    EXPECT_NEAR(find(list.get(), "(-_-)")->cpu, 75, 1);
    EXPECT_STREQ(find(list.get(), "(-_-)")->app_id, "system");
    EXPECT_GT(kova_thread_list_get_isr_time(list.get()), 0);
    EXPECT_LT(kova_thread_list_get_isr_time(list.get()), 0.05);
}

TEST(ThreadList, AnItemOutlivesItsThreadUntilTheNextLook) {
    const kova::Owned<KovaThreadList> list{kova_thread_list_alloc()};
    {
        // High priority takes the thread into its delay before the list is read, hence the state
        // "Blocked".
        const harness::Thread brief([] { kova_delay_ms(1); }, KovaThreadPriorityHigh);
        kova_thread_enumerate(list.get());
    }
    ASSERT_TRUE(find(list.get(), "Helper"));
    // The thread has ended by now, so the item must not depend on its memory.
    EXPECT_STREQ(find(list.get(), "Helper")->app_id, "driver");
    EXPECT_STREQ(find(list.get(), "Helper")->state, "Blocked");

    kova_thread_enumerate(list.get());
    EXPECT_FALSE(find(list.get(), "Helper"));
}

} // namespace
