#include "targets/k71/kova_hal/kova_hal_memory.h"

#include <array>

#include "lib/kova/core/check.h"
#include "platform/soc/cpu/memory_map.h"

namespace {

constexpr std::array memory_regions{KovaHalMemoryRegion{__heap_start, cpu::kHeapSize}};

} // namespace

void kova_hal_memory_init() {}

const KovaHalMemoryRegion* kova_hal_memory_get_region(uint32_t index) {
    kova_check(index < memory_regions.size());
    return &memory_regions[index];
}

void* kova_hal_memory_alloc(size_t) {
    return nullptr;
}

size_t kova_hal_memory_get_free() {
    return 0;
}

size_t kova_hal_memory_max_pool_block() {
    return 0;
}

KovaHalMemoryHeapTrackMode kova_hal_memory_get_heap_track_mode() {
    return KovaHalMemoryHeapTrackModeNone;
}
