// The kernel objects of the core library against each other, under real preemption: time slices,
// a tick that lands on any instruction, and a handler that feeds an event loop. Every part ends
// with counts that only a sound library gets exactly right.

#include "stress.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "lib/kova/core/check.h"
#include "lib/kova/core/event_flag.h"
#include "lib/kova/core/event_loop.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/stream_buffer.h"
#include "lib/kova/core/thread.h"
#include "platform/rtos/task.h"
#include "platform/soc/cpu/nvic.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"

namespace {

constexpr uint32_t kStackSize = 1024;
constexpr cpu::Irq kTimer0Irq = 2;
constexpr size_t kHeapHeaderSize = 8;

constexpr uint32_t kRequesters = 3;
constexpr uint32_t kRequestsEach = 1000;
constexpr uint32_t kStreamBytes = 50'000;
constexpr uint32_t kLockRounds = 500;
constexpr uint32_t kFlagRounds = 2000;
constexpr uint32_t kTicksFed = 500;
constexpr uint32_t kInterruptsPerTick = 3;

constexpr uint32_t kPing = 0x1;
constexpr uint32_t kPong = 0x2;
constexpr int kDecoyByte = 0xA5;

/// Counts in a figure that several threads share.
void count_if(bool condition, uint32_t& figure) {
    const kova::CriticalSection critical;
    figure += condition ? 1 : 0;
}

/// Burns about `rounds` times a few cycles, so that a tick is likely to land inside.
void spin(uint32_t rounds) {
    for(uint32_t left = rounds; left > 0; --left) {
        asm volatile("");
    }
}

KovaThread* start(const char* name, KovaThreadPriority priority, KovaThreadCallback body) {
    KovaThread* const thread = kova_thread_alloc_ex(name, kStackSize, body, nullptr);
    kova_thread_set_priority(thread, priority);
    kova_thread_start(thread);
    return thread;
}

// Requesters, more urgent than their server, each wait for an answer in a reply queue of their
// own, free it and at once fill the same memory with something else, as the heap's next user would.
// They keep that until their next answer, when the server is surely done with the old queue.
namespace replies {

struct Request {
    KovaMessageQueue* reply;
    uint32_t value;
};

KovaMessageQueue* requests = nullptr;
size_t reply_size = 0; // What a reply queue takes from the heap, less its header.
uint32_t answered = 0;
uint32_t reused = 0;

void measure_a_reply_queue() {
    const size_t before = memmgr_get_free_heap();
    KovaMessageQueue* const queue = kova_message_queue_alloc(1, sizeof(uint32_t));
    reply_size = before - memmgr_get_free_heap() - kHeapHeaderSize;
    kova_message_queue_free(queue);
}

int32_t serve(void*) {
    for(uint32_t left = kRequesters * kRequestsEach; left > 0; --left) {
        Request request{};
        kova_check(kova_message_queue_get(requests, &request, KovaWaitForever) == KovaStatusOk);
        const uint32_t answer = request.value + 1;
        kova_check(kova_message_queue_put(request.reply, &answer, KovaWaitForever) == KovaStatusOk);
    }
    return 0;
}

int32_t request(void*) {
    void* decoy = nullptr;
    for(uint32_t value = 0; value < kRequestsEach; ++value) {
        KovaMessageQueue* const reply = kova_message_queue_alloc(1, sizeof(uint32_t));
        const Request request{reply, value};
        kova_check(kova_message_queue_put(requests, &request, KovaWaitForever) == KovaStatusOk);
        uint32_t answer = 0;
        kova_check(kova_message_queue_get(reply, &answer, KovaWaitForever) == KovaStatusOk);
        kova_message_queue_free(reply);

        void* const next_decoy = std::memset(malloc(reply_size), kDecoyByte, reply_size);
        free(std::exchange(decoy, next_decoy));
        count_if(answer == value + 1, answered);
        count_if(decoy == static_cast<void*>(reply), reused);
    }
    free(decoy);
    return 0;
}

} // namespace replies

// An urgent thread waits on an object of its own, which a less urgent one then lets through: it
// takes what was waiting, flushes the queue, or brings or takes a byte. The urgent one is then done
// with the object, as an owner that hands in its last message or takes its last reply: it frees the
// object and at once fills the memory with a block of someone else's, which it keeps, like the
// requesters above, until the next round.
namespace hand_offs {

// What the freed memory holds next: an image of a live object of the same kind, with something
// waiting in it, its empty words filled with the decoy byte. Read as the freed object, it says that
// there is news for a watcher, and that the watcher lives at an address that faults.
struct Decoy {
    size_t size = 0; // What such an object takes from the heap, less its header.
    std::byte* image = nullptr;

    template <typename Make, typename Free>
    void take_after(Make make_with_something_waiting, Free free_object) {
        const size_t before = memmgr_get_free_heap();
        void* const object = make_with_something_waiting();
        size = before - memmgr_get_free_heap() - kHeapHeaderSize;
        image = static_cast<std::byte*>(std::memcpy(malloc(size), object, size));
        free_object(object);
        for(size_t offset = 0; offset + sizeof(uint32_t) <= size; offset += sizeof(uint32_t)) {
            uint32_t word = 0;
            std::memcpy(&word, image + offset, sizeof(word));
            if(word == 0) std::memset(image + offset, kDecoyByte, sizeof(word));
        }
    }

    void* place() const { return std::memcpy(malloc(size), image, size); }
};

Decoy queue_decoy;
Decoy stream_decoy;
constexpr size_t kStreamSize = 4;

KovaMessageQueue* full_queue() {
    KovaMessageQueue* const queue = kova_message_queue_alloc(1, sizeof(uint32_t));
    const uint32_t message = 0;
    kova_check(kova_message_queue_put(queue, &message, 0) == KovaStatusOk);
    return queue;
}

KovaStreamBuffer* stream_with(size_t bytes) {
    KovaStreamBuffer* const stream = kova_stream_buffer_alloc(kStreamSize, 1);
    const std::array<uint8_t, kStreamSize> data{1, 2, 3, 4};
    kova_check(kova_stream_buffer_send(stream, data.data(), bytes, 0) == bytes);
    return stream;
}

void put_waiting(void* queue) {
    const uint32_t message = 1;
    kova_check(kova_message_queue_put(static_cast<KovaMessageQueue*>(queue), &message,
                                      KovaWaitForever) == KovaStatusOk);
}

void free_queue(void* queue) {
    kova_message_queue_free(static_cast<KovaMessageQueue*>(queue));
}

void free_stream(void* stream) {
    kova_stream_buffer_free(static_cast<KovaStreamBuffer*>(stream));
}

void send_a_byte(void* stream, KovaWait timeout) {
    const uint8_t byte = 1;
    kova_check(kova_stream_buffer_send(static_cast<KovaStreamBuffer*>(stream), &byte, 1, timeout) ==
               1);
}

void receive_a_byte(void* stream, KovaWait timeout) {
    uint8_t byte = 0;
    kova_check(
        kova_stream_buffer_receive(static_cast<KovaStreamBuffer*>(stream), &byte, 1, timeout) == 1);
}

struct HandOff {
    void* (*make)(); // An object that `wait` waits on.
    void (*wait)(void* object);
    void (*let_through)(void* object);
    void (*free)(void* object);
    const Decoy& decoy;
};

const HandOff kHandOffs[] = {
    // A get makes room for the last message.
    {[]() -> void* { return full_queue(); }, put_waiting,
     [](void* queue) {
         uint32_t message = 0;
         kova_check(kova_message_queue_get(static_cast<KovaMessageQueue*>(queue), &message, 0) ==
                    KovaStatusOk);
     },
     free_queue, queue_decoy},
    // A flush makes room for it.
    {[]() -> void* { return full_queue(); }, put_waiting,
     [](void* queue) {
         kova_check(kova_message_queue_reset(static_cast<KovaMessageQueue*>(queue)) ==
                    KovaStatusOk);
     },
     free_queue, queue_decoy},
    // A send brings the last reply.
    {[]() -> void* { return stream_with(0); },
     [](void* stream) { receive_a_byte(stream, KovaWaitForever); },
     [](void* stream) { send_a_byte(stream, 0); }, free_stream, stream_decoy},
    // A receive makes room for the last byte.
    {[]() -> void* { return stream_with(kStreamSize); },
     [](void* stream) { send_a_byte(stream, KovaWaitForever); },
     [](void* stream) { receive_a_byte(stream, 0); }, free_stream, stream_decoy},
};

constexpr uint32_t kRoundsEach = 100;
KovaMessageQueue* objects = nullptr; // From the urgent thread to the other.
uint32_t handed = 0;
uint32_t refilled = 0;

void take_decoys() {
    queue_decoy.take_after([]() -> void* { return full_queue(); }, free_queue);
    // Both ends past the start of the storage, so that neither reads as an empty word.
    stream_decoy.take_after(
        [] {
            void* const stream = stream_with(2);
            receive_a_byte(stream, 0);
            return stream;
        },
        free_stream);
}

int32_t wait(void*) {
    void* decoy = nullptr;
    for(const HandOff& hand_off : kHandOffs) {
        for(uint32_t round = 0; round < kRoundsEach; ++round) {
            void* const object = hand_off.make();
            kova_check(kova_message_queue_put(objects, &object, KovaWaitForever) == KovaStatusOk);
            hand_off.wait(object);
            hand_off.free(object);

            free(std::exchange(decoy, hand_off.decoy.place()));
            ++handed;
            refilled += decoy == object;
        }
    }
    free(decoy);
    return 0;
}

int32_t let_through(void*) {
    for(const HandOff& hand_off : kHandOffs) {
        for(uint32_t round = 0; round < kRoundsEach; ++round) {
            void* object = nullptr;
            kova_check(kova_message_queue_get(objects, &object, KovaWaitForever) == KovaStatusOk);
            hand_off.let_through(object);
        }
    }
    return 0;
}

} // namespace hand_offs

// A writer and a reader of equal priority share their turns, and every byte arrives in order.
namespace stream {

KovaStreamBuffer* bytes = nullptr;
uint32_t in_order = 0;

int32_t write(void*) {
    std::array<uint8_t, 13> chunk{};
    for(uint32_t sent = 0; sent < kStreamBytes;) {
        const uint32_t length = std::min<uint32_t>(sent % chunk.size() + 1, kStreamBytes - sent);
        for(uint32_t index = 0; index < length; ++index) {
            chunk[index] = static_cast<uint8_t>(sent + index);
        }
        kova_check(kova_stream_buffer_send(bytes, chunk.data(), length, KovaWaitForever) == length);
        sent += length;
        spin(sent % 50);
    }
    return 0;
}

int32_t read(void*) {
    std::array<uint8_t, 16> buffer{};
    for(uint32_t received = 0; received < kStreamBytes;) {
        const size_t length =
            kova_stream_buffer_receive(bytes, buffer.data(), buffer.size(), KovaWaitForever);
        for(size_t index = 0; index < length; ++index, ++received) {
            in_order += buffer[index] == static_cast<uint8_t>(received);
        }
    }
    return 0;
}

} // namespace stream

// A low thread and a high one take turns at a counter under a mutex, while a middle one keeps the
// processor busy: only the high one's priority, lent to the holder, lets the low one finish.
namespace locking {

KovaMutex* mutex = nullptr;
uint32_t counter = 0;
uint32_t lent = 0; // Turns in which the low thread held the mutex at the high one's priority.
volatile bool busy = true;

void count_once() {
    kova_check(kova_mutex_acquire(mutex, KovaWaitForever) == KovaStatusOk);
    const uint32_t seen = counter;
    spin(200);
    counter = seen + 1;
    if(rtos::current_task()->priority == KovaThreadPriorityHigh) ++lent;
    kova_check(kova_mutex_release(mutex) == KovaStatusOk);
}

int32_t low(void*) {
    for(uint32_t round = 0; round < kLockRounds; ++round) {
        count_once();
    }
    return 0;
}

int32_t high(void*) {
    for(uint32_t round = 0; round < kLockRounds; ++round) {
        kova_delay_tick(1);
        count_once();
    }
    busy = false;
    return 0;
}

int32_t middle(void*) {
    while(busy) {
        spin(2000);
        kova_delay_tick(1);
    }
    return 0;
}

} // namespace locking

// Two threads hand a flag back and forth, one with a time-out that never runs out.
namespace flags {

KovaEventFlag* group = nullptr;
uint32_t rounds = 0;

int32_t ping(void*) {
    for(uint32_t round = 0; round < kFlagRounds; ++round) {
        kova_event_flag_set(group, kPing);
        kova_check(kova_event_flag_wait(group, kPong, KovaFlagWaitAny, KovaWaitForever) == kPong);
    }
    return 0;
}

int32_t pong(void*) {
    for(uint32_t round = 0; round < kFlagRounds; ++round) {
        const uint32_t seen = kova_event_flag_wait(group, kPing, KovaFlagWaitAny, 1000);
        rounds += seen == kPing;
        kova_event_flag_set(group, kPong);
    }
    return 0;
}

} // namespace flags

// A handler, raised after each tick, feeds a queue and a semaphore that an event loop watches.
namespace feeding {

KovaMessageQueue* numbers = nullptr;
KovaSemaphore* tokens = nullptr;
KovaEventLoop* loop = nullptr;
uint32_t raised = 0;
uint32_t queued = 0;
uint32_t released = 0;
uint32_t taken_in_order = 0;
uint32_t acquired = 0;

void handle(void*) {
    if(kova_message_queue_put(numbers, &raised, 0) == KovaStatusOk) ++queued;
    if(kova_semaphore_release(tokens) == KovaStatusOk) ++released;
    ++raised;
}

bool take_number() {
    static uint32_t expected = 0;
    uint32_t number = 0;
    if(kova_message_queue_get(numbers, &number, 0) != KovaStatusOk) return false;
    taken_in_order += number >= expected;
    expected = number + 1;
    return true;
}

bool take_token() {
    if(kova_semaphore_acquire(tokens, 0) != KovaStatusOk) return false;
    ++acquired;
    return true;
}

int32_t serve(void*) {
    loop = kova_event_loop_alloc();
    kova_event_loop_subscribe_message_queue(
        loop, numbers, KovaEventLoopEventIn, [](KovaEventLoopObject*, void*) { take_number(); },
        nullptr);
    kova_event_loop_subscribe_semaphore(
        loop, tokens, KovaEventLoopEventIn, [](KovaEventLoopObject*, void*) { take_token(); },
        nullptr);
    kova_event_loop_run(loop);

    // What came after the last pass.
    while(take_number() || take_token()) {
    }
    kova_event_loop_unsubscribe(loop, numbers);
    kova_event_loop_unsubscribe(loop, tokens);
    kova_event_loop_free(loop);
    return 0;
}

int32_t raise(void*) {
    kova_hal_interrupt_set_isr(KovaHalInterruptIdTimer0, handle, nullptr);
    for(uint32_t tick = 0; tick < kTicksFed; ++tick) {
        kova_delay_tick(1);
        for(uint32_t time = 0; time < kInterruptsPerTick; ++time) {
            cpu::set_pending(kTimer0Irq);
            spin(100);
        }
    }
    kova_hal_interrupt_set_isr(KovaHalInterruptIdTimer0, nullptr, nullptr);
    kova_event_loop_stop(loop);
    return 0;
}

} // namespace feeding

} // namespace

void run_stress() {
    replies::requests = kova_message_queue_alloc(4, sizeof(replies::Request));
    replies::measure_a_reply_queue();
    hand_offs::objects = kova_message_queue_alloc(1, sizeof(void*));
    hand_offs::take_decoys();
    stream::bytes = kova_stream_buffer_alloc(32, 1);
    locking::mutex = kova_mutex_alloc(KovaMutexTypeNormal);
    flags::group = kova_event_flag_alloc();
    feeding::numbers = kova_message_queue_alloc(4, sizeof(uint32_t));
    feeding::tokens = kova_semaphore_alloc(4, 0);

    // The loop's owner exists before anything can stop it.
    KovaThread* const loop_owner = start("Loop", KovaThreadPriorityHigh, feeding::serve);
    KovaThread* const threads[] = {
        start("Server", KovaThreadPriorityNormal, replies::serve),
        start("Requester", KovaThreadPriorityHigh, replies::request),
        start("Requester", KovaThreadPriorityHigh, replies::request),
        start("Requester", KovaThreadPriorityHigh, replies::request),
        start("Owner", KovaThreadPriorityHigh, hand_offs::wait),
        start("Helper", KovaThreadPriorityNormal, hand_offs::let_through),
        start("Writer", KovaThreadPriorityNormal, stream::write),
        start("Reader", KovaThreadPriorityNormal, stream::read),
        start("Low", KovaThreadPriorityLow, locking::low),
        start("Middle", KovaThreadPriorityNormal, locking::middle),
        start("High", KovaThreadPriorityHigh, locking::high),
        start("Ping", KovaThreadPriorityNormal, flags::ping),
        start("Pong", KovaThreadPriorityNormal, flags::pong),
        start("Raiser", KovaThreadPriorityHighest, feeding::raise),
        loop_owner,
    };
    for(KovaThread* const thread : threads) {
        kova_thread_join(thread);
        kova_thread_free(thread);
    }

    printf("replies %" PRIu32 " reused %" PRIu32 "\n", replies::answered, replies::reused);
    printf("handed %" PRIu32 " refilled %" PRIu32 "\n", hand_offs::handed, hand_offs::refilled);
    printf("stream %" PRIu32 "\n", stream::in_order);
    printf("mutex %" PRIu32 " lent %" PRIu32 "\n", locking::counter, locking::lent);
    printf("flags %" PRIu32 "\n", flags::rounds);
    printf("raised %" PRIu32 " queued %" PRIu32 " taken %" PRIu32 " released %" PRIu32
           " acquired %" PRIu32 "\n",
           feeding::raised, feeding::queued, feeding::taken_in_order, feeding::released,
           feeding::acquired);
}
