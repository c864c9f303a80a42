#include "lib/kova/core/thread.h"

#include <atomic>
#include <cstring>
#include <new>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/thread_i.h"
#include "platform/rtos/hooks.h"
#include "targets/k71/kova_hal/kova_hal_memory.h"

namespace {

constexpr const char* TAG = "KovaThread";

constexpr size_t kThreadSlot = 2; // The thread-local slot that leads from a task to its thread.
constexpr size_t kMaxStackSize = 0x3FFFC;
constexpr uint32_t kScrubQueueLength = 8;
constexpr uint32_t kJoinPollTicks = 2;
constexpr uint32_t kHeapSettleMs = 33;

kova::Queue<KovaThread*>* scrub_queue = nullptr;

KovaThread* thread_of(const rtos::Task* task) {
    return task ? static_cast<KovaThread*>(task->local[kThreadSlot]) : nullptr;
}

void check_stopped(const KovaThread* thread) {
    kova_check(kova_thread_get_state(thread) == KovaThreadStateStopped);
}

void set_state(KovaThread* thread, KovaThreadState state) {
    kova_assert(thread);

    // Once the thread is Stopped, whoever joins it may free it: read everything first.
    const KovaThreadStateCallback callback = thread->state_callback;
    void* const context = thread->state_context;
    std::atomic_signal_fence(std::memory_order_seq_cst);

    thread->state = state;
    if(callback) callback(thread, state, context);
}

void replace_text(char*& copy, const char* text) {
    char* const old = copy;
    copy = text ? strdup(text) : nullptr;
    free(old);
}

bool inherits_heap_trace(const KovaThread* parent) {
    switch(kova_hal_memory_get_heap_track_mode()) {
    case KovaHalMemoryHeapTrackModeAll:
        return true;
    case KovaHalMemoryHeapTrackModeTree:
        return parent && parent->heap_trace_enabled;
    default:
        return false;
    }
}

KovaThread* kova_thread_init_common(void* memory) {
    auto* const thread = new(memory) KovaThread;
    const KovaThread* const parent = kova_thread_get_current();
    if(rtos::scheduler_state() == rtos::SchedulerState::NotStarted) {
        kova_thread_set_appid(thread, "driver");
    } else {
        kova_thread_set_appid(thread, parent && parent->appid ? parent->appid : "unknown");
    }
    thread->heap_trace_enabled = inherits_heap_trace(parent);
    return thread;
}

void report_heap_balance(KovaThread* thread) {
    // Other threads may still be freeing what this one handed them.
    kova_delay_ms(kHeapSettleMs);
    thread->heap_size = memmgr_heap_get_thread_memory(thread);
    kova_log_print_format(thread->heap_size ? KovaLogLevelError : KovaLogLevelInfo, TAG,
                          "%s allocation balance: %zu", thread->name ? thread->name : "Thread",
                          thread->heap_size);
    memmgr_heap_disable_thread_trace(thread);
}

// Not inlined, so that its frame does not lie under the thread's whole life.
[[noreturn, gnu::noinline]] void finish(KovaThread* thread) {
    if(thread->is_service) kova_crash("Service threads MUST NOT return");

    // The scrubber could not delete a task that keeps a mutex: stop now, in this thread's name.
    rtos::require_deletable(thread->container);
    if(thread->heap_trace_enabled) report_heap_balance(thread);

    kova_check(thread->state == KovaThreadStateRunning);
    kova_thread_stdout_flush();
    set_state(thread, KovaThreadStateStopping);

    kova_check(scrub_queue->put(thread));
    kova_thread_suspend(thread);
    kova_thread_catch();
}

void kova_thread_body(void* argument) {
    auto* const thread = static_cast<KovaThread*>(argument);
    kova_check(thread && !kova_thread_get_current());
    rtos::current_task()->local[kThreadSlot] = thread;

    kova_check(thread->state == KovaThreadStateStarting);
    set_state(thread, KovaThreadStateRunning);
    if(thread->heap_trace_enabled) memmgr_heap_enable_thread_trace(thread);

    thread->ret = thread->callback(thread->context);
    finish(thread);
}

} // namespace

void kova_thread_catch() {
    kova_crash("You are doing it wrong");
}

void kova_thread_init() {
    scrub_queue = new kova::Queue<KovaThread*>(kScrubQueueLength);
}

void kova_thread_scrub() {
    while(true) {
        const std::optional<KovaThread*> finished = scrub_queue->get();
        kova_check(finished);
        KovaThread* const thread = *finished;

        rtos::delete_task(thread->container);
        kova_check(thread_of(&thread->container) == thread);
        thread->container.local[kThreadSlot] = nullptr;
        set_state(thread, KovaThreadStateStopped);
    }
}

KovaThread* kova_thread_alloc() {
    return kova_thread_init_common(malloc(sizeof(KovaThread)));
}

KovaThread* kova_thread_alloc_ex(const char* name, uint32_t stack_size, KovaThreadCallback callback,
                                 void* context) {
    KovaThread* const thread = kova_thread_alloc();
    kova_thread_set_name(thread, name);
    kova_thread_set_stack_size(thread, stack_size);
    kova_thread_set_callback(thread, callback);
    kova_thread_set_context(thread, context);
    return thread;
}

KovaThread* kova_thread_alloc_service(const char* name, uint32_t stack_size,
                                      KovaThreadCallback callback, void* context) {
    KovaThread* const thread = kova_thread_init_common(memmgr_alloc_from_pool(sizeof(KovaThread)));
    thread->stack_buffer = static_cast<rtos::StackWord*>(memmgr_alloc_from_pool(stack_size));
    thread->stack_size = stack_size;
    thread->is_service = true;
    kova_thread_set_name(thread, name);
    kova_thread_set_callback(thread, callback);
    kova_thread_set_context(thread, context);
    return thread;
}

void kova_thread_free(KovaThread* thread) {
    check_stopped(thread);
    kova_check(!thread->is_service);
    free(thread->name);
    free(thread->appid);
    free(thread->stack_buffer);
    std::destroy_at(thread);
    free(thread);
}

void kova_thread_set_name(KovaThread* thread, const char* name) {
    check_stopped(thread);
    replace_text(thread->name, name);
}

void kova_thread_set_appid(KovaThread* thread, const char* appid) {
    check_stopped(thread);
    replace_text(thread->appid, appid);
}

void kova_thread_set_stack_size(KovaThread* thread, size_t stack_size) {
    check_stopped(thread);
    kova_check(!thread->is_service);
    kova_check(stack_size > 0 && stack_size <= kMaxStackSize);
    kova_check(stack_size % sizeof(rtos::StackWord) == 0);
    free(thread->stack_buffer);
    thread->stack_buffer = static_cast<rtos::StackWord*>(malloc(stack_size));
    thread->stack_size = stack_size;
}

void kova_thread_set_callback(KovaThread* thread, KovaThreadCallback callback) {
    check_stopped(thread);
    thread->callback = callback;
}

void kova_thread_set_context(KovaThread* thread, void* context) {
    check_stopped(thread);
    thread->context = context;
}

void kova_thread_set_priority(KovaThread* thread, KovaThreadPriority priority) {
    check_stopped(thread);
    kova_check(priority <= KovaThreadPriorityIsr);
    thread->priority = priority;
}

void kova_thread_set_state_callback(KovaThread* thread, KovaThreadStateCallback callback) {
    check_stopped(thread);
    thread->state_callback = callback;
}

void kova_thread_set_signal_callback(KovaThread* thread, KovaThreadSignalCallback callback,
                                     void* context) {
    kova_check(thread);
    if(thread != kova_thread_get_current()) check_stopped(thread);
    thread->signal_callback = callback;
    thread->signal_context = context;
}

KovaThreadSignalCallback kova_thread_get_signal_callback(const KovaThread* thread) {
    kova_check(thread);
    return thread->signal_callback;
}

KovaThreadState kova_thread_get_state(const KovaThread* thread) {
    kova_check(thread);
    return thread->state;
}

void kova_thread_start(KovaThread* thread) {
    check_stopped(thread);
    kova_check(thread->callback && thread->stack_size > 0);
    set_state(thread, KovaThreadStateStarting);

    const std::span stack{thread->stack_buffer, thread->stack_size / sizeof(rtos::StackWord)};
    const KovaThreadId id = rtos::create_task(thread->container, kova_thread_body, thread,
                                              thread->name, thread->priority, stack);
    kova_check(id == thread);
}

bool kova_thread_join(KovaThread* thread) {
    kova_check(thread && !thread->is_service);
    kova_check(thread != kova_thread_get_current());
    while(thread->state != KovaThreadStateStopped) {
        kova_delay_tick(kJoinPollTicks);
    }
    return true;
}

KovaThreadId kova_thread_get_id(KovaThread* thread) {
    kova_check(thread);
    return thread;
}

KovaThreadId kova_thread_get_current_id() {
    return rtos::current_task();
}

KovaThread* kova_thread_get_current() {
    return thread_of(rtos::current_task());
}

KovaThread& kova::this_thread() {
    KovaThread* const thread = kova_thread_get_current();
    kova_check(thread);
    return *thread;
}

const char* kova_thread_get_appid(KovaThreadId id) {
    const KovaThread* const thread = kova::in_interrupt() ? nullptr : thread_of(kova::task_of(id));
    return thread ? thread->appid : "system";
}

uint32_t kova_thread_get_stack_space(KovaThreadId id) {
    if(!id || kova::in_interrupt()) return 0;
    const size_t words = rtos::stack_high_water_mark(*kova::task_of(id));
    return static_cast<uint32_t>(words * sizeof(rtos::StackWord));
}

void kova_thread_yield() {
    kova_check(!kova::in_interrupt());
    rtos::yield();
}

void kova_thread_suspend(KovaThreadId id) {
    kova_check(id);
    rtos::suspend_task(*kova::task_of(id));
}
