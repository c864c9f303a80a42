/*
 * Exercises mutexes, semaphores, event flags, message queues and stream buffers from threads and
 * interrupts, checking the returned status as well as the state left behind. For the first four, a
 * call that cannot succeed gives the resource error if it was not to wait, and the timeout error
 * if its wait ran out. Helper threads are scoped objects that share the test's locals by
 * reference. Those of high priority run at once until they block, so the test can count on them
 * waiting when it goes on.
 */
#include <array>
#include <functional>

#include "lib/kova/core/api_lock.h"
#include "lib/kova/core/event_flag.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/stream_buffer.h"
#include "tests/unit/harness/harness.h"

namespace {

TEST(Mutex, ARecursiveOneIsFreeOnlyAfterItsLastRelease) {
    const kova::Owned<KovaMutex> mutex{kova_mutex_alloc(KovaMutexTypeRecursive)};
    {
        const kova::LockGuard outer{mutex};
        { const kova::LockGuard inner{mutex}; }
        EXPECT_EQ(kova_mutex_get_owner(mutex.get()), kova_thread_get_current_id());
        // Declared after outer and so destroyed before it: the mutex is held for as long as this
        // object exists.
        const harness::Thread other([&] {
            EXPECT_EQ(kova_mutex_acquire(mutex.get(), 0), KovaStatusErrorResource);
            EXPECT_EQ(kova_mutex_acquire(mutex.get(), 5), KovaStatusErrorTimeout);
            EXPECT_EQ(kova_mutex_release(mutex.get()), KovaStatusErrorResource);
        });
    }
    EXPECT_EQ(kova_mutex_get_owner(mutex.get()), nullptr);
}

TEST(Mutex, ANormalOneDoesNotNestAndInterruptsAreRefused) {
    const kova::Owned<KovaMutex> mutex{kova_mutex_alloc(KovaMutexTypeNormal)};
    EXPECT_EQ(kova_mutex_release(mutex.get()), KovaStatusErrorResource);
    const kova::LockGuard lock{mutex};
    // Even the owner is turned away, since a second acquire of this type does not count as
    // nesting.
    EXPECT_EQ(kova_mutex_acquire(mutex.get(), 0), KovaStatusErrorResource);
    harness::in_interrupt([&] {
        // The mutex is held at this point, yet the answer is the interrupt error and not the
        // resource one, so the context takes precedence.
        EXPECT_EQ(kova_mutex_acquire(mutex.get(), 0), KovaStatusErrorISR);
        EXPECT_EQ(kova_mutex_release(mutex.get()), KovaStatusErrorISR);
    });
}

TEST(Mutex, ATimedGuardTellsWhetherItGotTheMutexInTime) {
    const kova::Owned<KovaMutex> mutex{kova_mutex_alloc(KovaMutexTypeNormal)};
    {
        const kova::LockGuard held{mutex};
        const harness::Thread other([&] {
            const kova::TimedLockGuard lock{mutex.get(), 5};
            EXPECT_FALSE(lock.locked());
        });
    }
    {
        // Succeeds without waiting, which shows that the guard that timed out left the mutex
        // usable.
        const kova::TimedLockGuard lock{mutex.get(), 0};
        EXPECT_TRUE(lock.locked());
        EXPECT_EQ(kova_mutex_get_owner(mutex.get()), kova_thread_get_current_id());
    }
    EXPECT_EQ(kova_mutex_get_owner(mutex.get()), nullptr);
}

TEST(Mutex, AnUnlockedScopeLetsOthersInAndTakesTheMutexBack) {
    const kova::Owned<KovaMutex> mutex{kova_mutex_alloc(KovaMutexTypeNormal)};
    // Needs a mutex that the caller holds, as it releases it first and takes it back at the end.
    EXPECT_CRASH(kova::Unlocked{mutex.get()}, "kova_check failed");
    const kova::LockGuard lock{mutex};
    {
        const kova::Unlocked unlocked{mutex.get()};
        EXPECT_EQ(kova_mutex_get_owner(mutex.get()), nullptr);
        const harness::Thread other([&] {
            const kova::TimedLockGuard inner{mutex.get(), 0};
            EXPECT_TRUE(inner.locked());
        });
    }
    EXPECT_EQ(kova_mutex_get_owner(mutex.get()), kova_thread_get_current_id());
}

TEST(Semaphore, CountsWithinItsLimitsInThreadsAndInterrupts) {
    const kova::Owned<KovaSemaphore> owner{kova_semaphore_alloc(2, 1)};
    KovaSemaphore* const semaphore = owner.get();
    EXPECT_EQ(kova_semaphore_acquire(semaphore, 0), KovaStatusOk);
    EXPECT_EQ(kova_semaphore_acquire(semaphore, 0), KovaStatusErrorResource);
    EXPECT_EQ(kova_semaphore_acquire(semaphore, 3), KovaStatusErrorTimeout);
    harness::in_interrupt([&] {
        EXPECT_EQ(kova_semaphore_release(semaphore), KovaStatusOk);
        EXPECT_EQ(kova_semaphore_release(semaphore), KovaStatusOk);
        // The count has gone from 0 to its limit of 2, so the third release is refused.
        EXPECT_EQ(kova_semaphore_release(semaphore), KovaStatusErrorResource);
        // There are units to take, but a nonzero wait is itself an error in an interrupt.
        EXPECT_EQ(kova_semaphore_acquire(semaphore, 1), KovaStatusErrorParameter);
    });
    EXPECT_EQ(kova_semaphore_get_count(semaphore), 2U);
    EXPECT_EQ(kova_semaphore_get_space(semaphore), 0U);

    EXPECT_CRASH(kova_semaphore_alloc(0, 0), "kova_check failed");
    EXPECT_CRASH(kova_semaphore_alloc(1, 2), "kova_check failed");
}

// The sanitizer is the judge here.
TEST(KernelObjects, AnUrgentWaiterMayFreeWhatWokeIt) {
    KovaSemaphore* const semaphore = kova_semaphore_alloc(1, 0);
    KovaMutex* const mutex = kova_mutex_alloc(KovaMutexTypeNormal);
    KovaApiLock api_lock = nullptr;
    EXPECT_EQ(kova_mutex_acquire(mutex, 0), KovaStatusOk);

    // Each object goes away while the call that woke this thread may still be under way, so that
    // call must not touch the object after the wake.
    const auto wait_and_free = [&] {
        EXPECT_EQ(kova_semaphore_acquire(semaphore, KovaWaitForever), KovaStatusOk);
        kova_semaphore_free(semaphore);
        EXPECT_EQ(kova_mutex_acquire(mutex, KovaWaitForever), KovaStatusOk);
        kova_mutex_free(mutex);
        // Lives on this thread's stack and is gone soon after wait returns, possibly before the
        // signal call does.
        const kova::Completion done;
        api_lock = done.lock();
        done.wait();
    };
    const harness::Thread waiter(wait_and_free, KovaThreadPriorityHigh);
    EXPECT_EQ(kova_semaphore_release(semaphore), KovaStatusOk);
    // The waiter runs at once, and it has set api_lock and reached its last wait before this
    // returns. The signal below depends on that.
    EXPECT_EQ(kova_mutex_release(mutex), KovaStatusOk);
    kova_api_lock_signal(api_lock);
}

// As a requester does with its reply queue: each urgent waiter frees the object before the call
// that woke it returns. The sanitizer is the judge.
TEST(KernelObjects, AnUrgentWaiterMayFreeTheQueueOrStreamThatWokeIt) {
    int message = 7;
    char byte = 'x';
    KovaMessageQueue* const empty_queue = kova_message_queue_alloc(1, sizeof(message));
    KovaMessageQueue* const full_queue = kova_message_queue_alloc(1, sizeof(message));
    KovaMessageQueue* const queue_to_reset = kova_message_queue_alloc(1, sizeof(message));
    // Filled in advance, so that the puts of the waiters have to block.
    for(KovaMessageQueue* const queue : {full_queue, queue_to_reset}) {
        EXPECT_EQ(kova_message_queue_put(queue, &message, 0), KovaStatusOk);
    }
    KovaStreamBuffer* const empty_stream = kova_stream_buffer_alloc(1, 1);
    KovaStreamBuffer* const full_stream = kova_stream_buffer_alloc(1, 1);
    EXPECT_EQ(kova_stream_buffer_send(full_stream, &byte, 1, 0), 1U);

    const struct {
        std::function<void()> wait_and_free;
        std::function<void()> wake;
    } hand_offs[] = {
        {[&] {
             EXPECT_EQ(kova_message_queue_get(empty_queue, &message, KovaWaitForever),
                       KovaStatusOk);
             kova_message_queue_free(empty_queue);
         },
         [&] { EXPECT_EQ(kova_message_queue_put(empty_queue, &message, 0), KovaStatusOk); }},
        {[&] {
             EXPECT_EQ(kova_message_queue_put(full_queue, &message, KovaWaitForever), KovaStatusOk);
             kova_message_queue_free(full_queue);
         },
         [&] { EXPECT_EQ(kova_message_queue_get(full_queue, &message, 0), KovaStatusOk); }},
        {[&] {
             // Resetting a full queue makes room, so it has to wake a waiting writer just as a get
             // does.
             EXPECT_EQ(kova_message_queue_put(queue_to_reset, &message, KovaWaitForever),
                       KovaStatusOk);
             kova_message_queue_free(queue_to_reset);
         },
         [&] { EXPECT_EQ(kova_message_queue_reset(queue_to_reset), KovaStatusOk); }},
        {[&] {
             EXPECT_EQ(kova_stream_buffer_receive(empty_stream, &byte, 1, KovaWaitForever), 1U);
             kova_stream_buffer_free(empty_stream);
         },
         [&] { EXPECT_EQ(kova_stream_buffer_send(empty_stream, &byte, 1, 0), 1U); }},
        {[&] {
             EXPECT_EQ(kova_stream_buffer_send(full_stream, &byte, 1, KovaWaitForever), 1U);
             kova_stream_buffer_free(full_stream);
         },
         [&] { EXPECT_EQ(kova_stream_buffer_receive(full_stream, &byte, 1, 0), 1U); }},
    };
    for(const auto& [wait_and_free, wake] : hand_offs) {
        // More urgent than the test, so it has already blocked on its object when wake is called.
        // Otherwise the wake would find nobody waiting and test nothing.
        const harness::Thread waiter(wait_and_free, KovaThreadPriorityHigh);
        wake();
    }
}

TEST(EventFlag, AWaitSeesEveryFlagAndClearsOnlyItsOwn) {
    const kova::Owned<KovaEventFlag> owner{kova_event_flag_alloc()};
    KovaEventFlag* const group = owner.get();
    EXPECT_EQ(kova_event_flag_wait(group, 0x1, KovaFlagWaitAny, 0), KovaFlagErrorResource);
    EXPECT_EQ(kova_event_flag_set(group, 0x3), 0x3U);
    // 0x4 is missing, so this fails, and it must leave 0x1 set for the next wait.
    EXPECT_EQ(kova_event_flag_wait(group, 0x5, KovaFlagWaitAll, 2), KovaFlagErrorTimeout);
    // Either of 0x1 and 0x4 will do. The result holds the flags as they stood, 0x2 included, and
    // then 0x1 alone is cleared.
    EXPECT_EQ(kova_event_flag_wait(group, 0x5, KovaFlagWaitAny, 0), 0x3U);
    // Leaves 0x2 set, and the clear that follows returns the flags from before it took effect.
    EXPECT_EQ(kova_event_flag_wait(group, 0x2, KovaFlagNoClear, 0), 0x2U);
    EXPECT_EQ(kova_event_flag_clear(group, 0x2), 0x2U);

    harness::in_interrupt([&] {
        // From an interrupt both changes are put off and carried out later in the same order: the
        // set gives 0x30, and the clear then leaves 0x20. The set already returns its flags as if
        // done, while the clear reports the group as it is now, still 0.
        EXPECT_EQ(kova_event_flag_set(group, 0x30), 0x30U);
        EXPECT_EQ(kova_event_flag_clear(group, 0x10), 0U); // The set has not happened yet.
    });
    // The wait of one tick gives the deferred changes time to happen.
    EXPECT_EQ(kova_event_flag_wait(group, 0xFF, KovaFlagWaitAny, 1), 0x20U);

    EXPECT_CRASH(kova_event_flag_set(group, 0x1000000), "kova_check failed");
}

TEST(MessageQueue, KeepsOrderAndRefusesWhatDoesNotFit) {
    using Message = std::array<char, 100>;
    kova::Queue<Message> queue(3);
    const Message last{'d'};
    for(const char letter : {'a', 'b', 'c'}) {
        EXPECT_TRUE(queue.put({letter}, 0));
    }
    EXPECT_EQ(kova_message_queue_put(queue.handle(), &last, 0), KovaStatusErrorResource);
    EXPECT_EQ(kova_message_queue_put(queue.handle(), &last, 2), KovaStatusErrorTimeout);

    // Blocks in put, as the queue is full. Taking a out frees a place, and d goes in behind c even
    // though its writer is the more urgent thread.
    const harness::Thread writer([&] { EXPECT_TRUE(queue.put(last)); }, KovaThreadPriorityHigh);
    for(const char letter : {'a', 'b', 'c', 'd'}) {
        EXPECT_EQ(queue.get(0), Message{letter});
    }
    EXPECT_FALSE(queue.get(1));
}

TEST(MessageQueue, AnInterruptMayNeitherWaitNorReset) {
    kova::Queue<int> queue(2);
    harness::in_interrupt([&] {
        const int message = 7;
        // Refused for the wait alone, as the queue is still empty.
        EXPECT_EQ(kova_message_queue_put(queue.handle(), &message, 10), KovaStatusErrorParameter);
        EXPECT_EQ(kova_message_queue_put(queue.handle(), nullptr, 0), KovaStatusErrorParameter);
        EXPECT_TRUE(queue.put(message, 0));
        EXPECT_EQ(kova_message_queue_reset(queue.handle()), KovaStatusErrorISR);
    });
    EXPECT_EQ(kova_message_queue_get_count(queue.handle()), 1U);
    EXPECT_EQ(kova_message_queue_reset(queue.handle()), KovaStatusOk);
    EXPECT_EQ(kova_message_queue_get_space(queue.handle()), 2U);
}

TEST(StreamBuffer, HoldsExactlyItsSizeAndNeverMakesAnInterruptWait) {
    const kova::Owned<KovaStreamBuffer> owner{kova_stream_buffer_alloc(8, 1)};
    KovaStreamBuffer* const stream = owner.get();
    // The wait is disregarded in an interrupt: 8 of the 10 bytes go in and the call returns.
    harness::in_interrupt(
        [&] { EXPECT_EQ(kova_stream_buffer_send(stream, "0123456789", 10, KovaWaitForever), 8U); });
    EXPECT_EQ(kova_stream_buffer_spaces_available(stream), 0U);

    char text[16] = {};
    EXPECT_EQ(kova_stream_buffer_receive(stream, text, sizeof(text), 0), 8U);
    EXPECT_STREQ(text, "01234567");

    harness::Thread reader([&] { EXPECT_EQ(kova_stream_buffer_receive(stream, text, 1, 5), 0U); },
                           KovaThreadPriorityHigh);
    // The reader is blocked on the stream, which refuses a reset meanwhile. Once the wait of 5
    // ticks has run out and the reader is done, the same call succeeds.
    EXPECT_EQ(kova_stream_buffer_reset(stream), KovaStatusError);
    reader.join();
    EXPECT_EQ(kova_stream_buffer_reset(stream), KovaStatusOk);
}

} // namespace
