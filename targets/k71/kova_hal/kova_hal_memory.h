/// The memory that this target offers to the core's allocator.
#pragma once

#include <cstddef>
#include <cstdint>

struct KovaHalMemoryRegion {
    void* start;
    size_t size_bytes;
};

/// Which new threads have their allocations tracked.
enum KovaHalMemoryHeapTrackMode : uint8_t {
    KovaHalMemoryHeapTrackModeNone,
    KovaHalMemoryHeapTrackModeMain,
    KovaHalMemoryHeapTrackModeTree,
    KovaHalMemoryHeapTrackModeAll,
};

void kova_hal_memory_init();

/// Region 0 is the heap. There is no other, and asking for one stops the system.
const KovaHalMemoryRegion* kova_hal_memory_get_region(uint32_t index);

/// Takes a block from the pool beside the heap. This target has no pool, so the answer is always
/// null and both of the pool's figures are zero.
void* kova_hal_memory_alloc(size_t size);
size_t kova_hal_memory_get_free();
size_t kova_hal_memory_max_pool_block();

KovaHalMemoryHeapTrackMode kova_hal_memory_get_heap_track_mode();
