/// The inside of a thread, for the core library alone.
#pragma once

#include "lib/kova/core/string.h"
#include "lib/kova/core/thread.h"
#include "platform/rtos/task.h"

struct KovaThread {
    struct Output {
        KovaThreadStdoutWriteCallback write_callback = nullptr;
        kova::Owned<KovaString> buffer{kova_string_alloc()};
        void* context = nullptr;
    };

    struct Input {
        KovaThreadStdinReadCallback read_callback = nullptr;
        kova::Owned<KovaString> unread_buffer{kova_string_alloc()};
        void* context = nullptr;
    };

    rtos::Task container{}; ///< First, so that the thread's address is the task's handle.
    rtos::StackWord* stack_buffer = nullptr;
    volatile KovaThreadState state = KovaThreadStateStopped;
    int32_t ret = 0;

    KovaThreadCallback callback = nullptr;
    void* context = nullptr;
    KovaThreadStateCallback state_callback = nullptr;
    void* state_context = nullptr;
    KovaThreadSignalCallback signal_callback = nullptr;
    void* signal_context = nullptr;

    char* name = nullptr;
    char* appid = nullptr;
    KovaThreadPriority priority = KovaThreadPriorityNormal;
    size_t stack_size = 0;
    size_t heap_size = 0; ///< What a traced thread still held when it ended.

    Output output;
    Input input;

    bool is_service = false;
    bool heap_trace_enabled = false;
};

namespace kova {

/// The calling thread, for operations that a kernel task of its own may not use.
KovaThread& this_thread();

} // namespace kova

/// Makes the queue through which finished threads reach the scrubber.
void kova_thread_init();

/// The scrubber. A task cannot delete itself while it stands on its stack, so this does it.
[[noreturn]] void kova_thread_scrub();
