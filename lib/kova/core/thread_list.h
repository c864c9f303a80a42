/// Statistics on every kernel task, with each one's share of the processor between two looks.
/// A list is for one thread at a time.
#pragma once

#include "lib/kova/core/thread.h"

struct KovaThreadList;

/// The texts are the item's own, so they stay valid when the thread is freed.
struct KovaThreadListItem {
    static constexpr size_t kTextSize = 32;

    KovaThread* thread; ///< Only an identity: it may be a kernel task, or gone by now.
    char app_id[kTextSize];
    char name[kTextSize];
    KovaThreadPriority priority;
    uint32_t stack_address;
    size_t heap;
    uint32_t stack_size;
    uint32_t stack_min_free;
    const char* state;
    float cpu; ///< Percent of the last interval; zero when the task is first seen.
    uint32_t counter_previous;
    uint32_t counter_current;
    uint32_t tick; ///< When the task was last seen.
};

KovaThreadList* kova_thread_list_alloc();
void kova_thread_list_free(KovaThreadList* list);

template <>
struct kova::Free<KovaThreadList> : kova::FreeWith<kova_thread_list_free> {};

/// Brings the list up to date: adds new tasks at the end and drops those that are gone. Not for
/// interrupts. The heap never refuses, so the result is always true.
bool kova_thread_enumerate(KovaThreadList* list);

size_t kova_thread_list_size(const KovaThreadList* list);
KovaThreadListItem* kova_thread_list_get_at(KovaThreadList* list, size_t position);

/// The fraction, from 0 to 1, of the last interval that was spent in interrupt handlers.
float kova_thread_list_get_isr_time(const KovaThreadList* list);

/// The item of a task; a task not seen before gets an empty one.
KovaThreadListItem* kova_thread_list_get_or_insert(KovaThreadList* list, KovaThread* thread);

/// Ends an interval at `runtime` cycles: drops the items not seen at `tick` and rates the others.
void kova_thread_list_process(KovaThreadList* list, uint32_t runtime, uint32_t tick);
