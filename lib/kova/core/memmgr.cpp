#include "lib/kova/core/memmgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lib/kova/core/check.h"
#include "lib/kova/core/heap_i.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/memmgr_trace_i.h"
#include "platform/libc/poison.h"
#include "targets/k71/kova_hal/kova_hal_memory.h"

namespace {

constinit kova::Heap heap;
const KovaHalMemoryRegion* heap_region = nullptr; // Null until the first allocation.

// The heap is guarded by the scheduler lock alone, which does not keep interrupts out.
void refuse_interrupts() {
    if(kova::in_interrupt()) kova_crash("memmgt in ISR");
}

[[gnu::noinline]] void set_up_heap() {
    heap_region = kova_hal_memory_get_region(0);
    kova_check(heap_region);
    heap.set_up({static_cast<std::byte*>(heap_region->start), heap_region->size_bytes});
    memmgr_heap_init_trace();
}

void* take_block(size_t size) {
    const kova::SchedulerLock lock;
    if(!heap_region) set_up_heap();
    void* const memory = heap.allocate(size);
    if(memory) traceMALLOC(memory, kova::Heap::wanted_size(size));
    return memory;
}

std::optional<kova::Heap::FreeBlock> free_block_after(const void* address) {
    const kova::SchedulerLock lock;
    return heap.free_block_after(address);
}

} // namespace

extern "C" {

void* pvPortMalloc(size_t size) {
    refuse_interrupts();
    void* const memory = take_block(size);
    if(!memory) kova_crash(size == 0 ? "malloc(0)" : "out of memory");
    return std::memset(memory, 0, size);
}

void vPortFree(void* memory) {
    refuse_interrupts();
    if(!memory) return;
    const kova::SchedulerLock lock;
    heap.release(memory);
    traceFREE(memory);
}

size_t xPortGetFreeHeapSize() {
    return heap.free_bytes();
}

size_t xPortGetTotalHeapSize() {
    kova_check(heap_region);
    return heap_region->size_bytes;
}

size_t xPortGetMinimumEverFreeHeapSize() {
    return heap.minimum_free_bytes();
}

void* malloc(size_t size) {
    return pvPortMalloc(size);
}

void free(void* ptr) {
    vPortFree(ptr);
}

void* calloc(size_t nmemb, size_t size) {
    const bool overflows = size != 0 && nmemb > SIZE_MAX / size;
    return pvPortMalloc(overflows ? SIZE_MAX : nmemb * size);
}

void* realloc(void* ptr, size_t size) {
    void* const moved = size > 0 ? pvPortMalloc(size) : nullptr;
    if(ptr && moved) {
        // The header knows the block's size, but not how much of it was asked for.
        const size_t kept = std::min(size, kova::Heap::usable_size(ptr));
        libc::unpoison(ptr, kept);
        std::memcpy(moved, ptr, kept);
    }
    vPortFree(ptr);
    return moved;
}

char* strdup(const char* s) {
    // The C library declares that the text is never null, so a plain test would be optimised away.
    const char* volatile checked = s;
    kova_check(checked);
    const size_t size = std::strlen(s) + 1;
    return static_cast<char*>(std::memcpy(pvPortMalloc(size), s, size));
}

void* __wrap__malloc_r(void* /*reent*/, size_t size) {
    return pvPortMalloc(size);
}

void __wrap__free_r(void* /*reent*/, void* memory) {
    vPortFree(memory);
}

} // extern "C"

size_t memmgr_get_free_heap() {
    return xPortGetFreeHeapSize();
}

size_t memmgr_get_total_heap() {
    return xPortGetTotalHeapSize();
}

size_t memmgr_get_minimum_free_heap() {
    return xPortGetMinimumEverFreeHeapSize();
}

size_t memmgr_heap_get_max_free_block() {
    const kova::SchedulerLock lock;
    return heap.largest_free_block();
}

void memmgr_heap_printf_free_blocks() {
    // Printing allocates and may wait, so the list changes between lines: find each block afresh.
    for(auto block = free_block_after(nullptr); block; block = free_block_after(block->address)) {
        printf("A %p S %lu\r\n", block->address, static_cast<uint32_t>(block->size));
    }
}

void* memmgr_alloc_from_pool(size_t size) {
    void* const memory = kova_hal_memory_alloc(size);
    return memory ? memory : pvPortMalloc(size);
}

size_t memmgr_pool_get_free() {
    return kova_hal_memory_get_free();
}

size_t memmgr_pool_get_max_block() {
    return kova_hal_memory_max_pool_block();
}
