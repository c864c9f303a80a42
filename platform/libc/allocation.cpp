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

// The firmware and the world share the code of the standard containers, so these too must serve
// both. On Linux only the firmware's `new` comes here: see linux/bindings.h.

void* operator new(size_t size) {
    return libc_shared_calloc(1, std::max<size_t>(size, 1));
}

void* operator new[](size_t size) {
    return operator new(size);
}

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
