/// Threads, their flags and their standard input and output.
///
/// A thread goes from Stopped through Starting, Running and Stopping back to Stopped, and can then
/// be started again or freed. Unless noted, the setters need a Stopped thread.
#pragma once

#include "lib/kova/core/base.h"
#include "lib/kova/core/owned.h"

struct KovaThread;

enum KovaThreadState : uint8_t {
    KovaThreadStateStopped,
    KovaThreadStateStopping,
    KovaThreadStateStarting,
    KovaThreadStateRunning,
};

/// Any value up to `KovaThreadPriorityIsr` is allowed. The higher one runs first.
enum KovaThreadPriority : uint8_t {
    KovaThreadPriorityIdle = 0,
    KovaThreadPriorityInit = 4,
    KovaThreadPriorityLowest = 14,
    KovaThreadPriorityLow = 15,
    KovaThreadPriorityNormal = 16,
    KovaThreadPriorityHigh = 17,
    KovaThreadPriorityHighest = 18,
    KovaThreadPriorityIsr = 31,
};

enum KovaSignal : uint32_t {
    KovaSignalExit = 0,
    KovaSignalAboutToExit = 1,
    KovaSignalCustom = 100,
};

using KovaThreadCallback = int32_t (*)(void* context);

/// Runs in the thread that made the change. On Stopped it may free the thread.
using KovaThreadStateCallback = void (*)(KovaThread* thread, KovaThreadState state, void* context);

/// Returns true if it consumed the signal.
using KovaThreadSignalCallback = bool (*)(uint32_t signal, void* arg, void* context);

using KovaThreadStdoutWriteCallback = void (*)(const char* data, size_t size, void* context);
using KovaThreadStdinReadCallback = size_t (*)(char* buffer, size_t size, KovaWait timeout,
                                               void* context);

/// Makes a thread of normal priority that inherits the caller's application id.
KovaThread* kova_thread_alloc();
KovaThread* kova_thread_alloc_ex(const char* name, uint32_t stack_size, KovaThreadCallback callback,
                                 void* context);

/// Makes a thread that must never return, and can be neither joined nor freed.
KovaThread* kova_thread_alloc_service(const char* name, uint32_t stack_size,
                                      KovaThreadCallback callback, void* context);

/// Frees a Stopped thread.
void kova_thread_free(KovaThread* thread);

template <>
struct kova::Free<KovaThread> : kova::FreeWith<kova_thread_free> {};

/// The name and the application id are copied; null clears them.
void kova_thread_set_name(KovaThread* thread, const char* name);
void kova_thread_set_appid(KovaThread* thread, const char* appid);

/// The size is in bytes: a multiple of 4, from 4 to 0x3FFFC.
void kova_thread_set_stack_size(KovaThread* thread, size_t stack_size);
void kova_thread_set_callback(KovaThread* thread, KovaThreadCallback callback);
void kova_thread_set_context(KovaThread* thread, void* context);
void kova_thread_set_priority(KovaThread* thread, KovaThreadPriority priority);

/// The callback's context is always null.
void kova_thread_set_state_callback(KovaThread* thread, KovaThreadStateCallback callback);

/// A running thread may also call this for itself.
void kova_thread_set_signal_callback(KovaThread* thread, KovaThreadSignalCallback callback,
                                     void* context);
KovaThreadSignalCallback kova_thread_get_signal_callback(const KovaThread* thread);

KovaThreadState kova_thread_get_state(const KovaThread* thread);

/// Needs a callback and a stack. A thread of higher priority runs before this returns.
void kova_thread_start(KovaThread* thread);

/// Waits, without limit, until another thread is Stopped. Always returns true.
bool kova_thread_join(KovaThread* thread);

KovaThreadId kova_thread_get_id(KovaThread* thread);
KovaThreadId kova_thread_get_current_id();

/// Null in the kernel's own tasks.
KovaThread* kova_thread_get_current();

/// "system" in an interrupt, for null, and for the kernel's own tasks.
const char* kova_thread_get_appid(KovaThreadId id);

/// Bytes of stack that the thread has never used; zero in an interrupt or for null.
uint32_t kova_thread_get_stack_space(KovaThreadId id);

/// Lets other threads of the same priority run. Not for interrupts.
void kova_thread_yield();

/// Suspends a thread for good.
void kova_thread_suspend(KovaThreadId id);

/// Sets some of a thread's 31 flags. Returns its flags afterwards, or a `KovaFlag` error. Safe in
/// interrupts.
uint32_t kova_thread_flags_set(KovaThreadId id, uint32_t flags);

/// Waits for flags of the calling thread, and clears them unless `KovaFlagNoClear` is among the
/// options. Returns the flags as they were before that, or a `KovaFlag` error.
uint32_t kova_thread_flags_wait(uint32_t flags, uint32_t options, KovaWait timeout);

/// Flushes the calling thread's output and redirects it. A null callback sends it to the log.
void kova_thread_set_stdout_callback(KovaThreadStdoutWriteCallback callback, void* context);
void kova_thread_set_stdin_callback(KovaThreadStdinReadCallback callback, void* context);

/// Writes to the calling thread's output, which is buffered by line. Writing nothing flushes it.
size_t kova_thread_stdout_write(const char* data, size_t size);
int kova_thread_stdout_flush();

/// Reads from the calling thread's input. Without an input callback there is nothing to read.
size_t kova_thread_stdin_read(char* buffer, size_t size, KovaWait timeout);
