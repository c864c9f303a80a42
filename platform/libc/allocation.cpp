#include "platform/libc/allocation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/soc/cpu/memory_map.h"
#include "sim/board.h"
#include "sim/world.h"

void* libc_shared_calloc(size_t count, size_t size) {
    if(count == 0 || size == 0) return nullptr;
    return sim::in_world() ? sim::board::allocate(count * size) : calloc(count, size);
}

void libc_shared_free(void* block) {
    if(!block) return;
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(__heap_start);
    if(offset < cpu::kHeapSize) {
        free(block);
    } else {
        sim::board::release(block);
    }
}

void* libc_shared_new(size_t size) {
    return libc_shared_calloc(1, std::max<size_t>(size, 1));
}

// The firmware and the world share the code of the standard containers, so `new` and `delete` too
// must serve both. Each board binds `new` in its own way.

void operator delete(void* block) noexcept {
    libc_shared_free(block);
}

void operator delete(void* block, size_t) noexcept {
    libc_shared_free(block);
}

void operator delete[](void* block) noexcept {
    libc_shared_free(block);
}

void operator delete[](void* block, size_t) noexcept {
    libc_shared_free(block);
}
