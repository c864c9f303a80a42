/// The one heap, behind `malloc`, `calloc`, `realloc`, `strdup`, `free`, `new` and `delete`.
///
/// Allocation never returns null: an exhausted heap stops the system, and so does a request for
/// zero bytes or any use from an interrupt. Fresh memory is zero-filled and freed memory is wiped.
#pragma once

#include <cstdlib>

#include "lib/kova/core/base.h"

/// The same heap, by the names that the kernel and the platform know it by.
extern "C" {
void* pvPortMalloc(size_t size);
void vPortFree(void* memory);
size_t xPortGetFreeHeapSize();
size_t xPortGetTotalHeapSize();
size_t xPortGetMinimumEverFreeHeapSize();
}

/// Sizes are in bytes and include the blocks' headers.
size_t memmgr_get_free_heap();
size_t memmgr_get_total_heap();
size_t memmgr_get_minimum_free_heap();
size_t memmgr_heap_get_max_free_block();

/// Prints the address and size of each free block to the calling thread's output.
void memmgr_heap_printf_free_blocks();

/// Memory that is never freed: from the hardware's pool if it has one, else from the heap.
void* memmgr_alloc_from_pool(size_t size);
size_t memmgr_pool_get_free();
size_t memmgr_pool_get_max_block();

/// Starts and ends the accounting of one thread's allocations.
void memmgr_heap_enable_thread_trace(KovaThreadId id);
void memmgr_heap_disable_thread_trace(KovaThreadId id);

inline constexpr size_t kHeapNotTraced = SIZE_MAX;

/// The bytes that a traced thread allocated and that are still in use, or `kHeapNotTraced`.
size_t memmgr_heap_get_thread_memory(KovaThreadId id);
