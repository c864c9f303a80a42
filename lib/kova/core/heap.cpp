#include <cstring>
#include <functional>
#include <memory>

#include "lib/kova/core/check.h"
#include "lib/kova/core/heap_i.h"
#include "platform/libc/poison.h"
#include "platform/rtos/hooks.h"

namespace kova {
namespace {

constexpr size_t xBlockAllocatedBit = 0x80000000;
constexpr size_t kHeaderSize = sizeof(A_BLOCK_LINK);

// A rest of this size or less is not worth a block of its own.
constexpr size_t kMaxUnsplitRest = 2 * kHeaderSize;

A_BLOCK_LINK* block_at(void* base, size_t offset) {
    return reinterpret_cast<A_BLOCK_LINK*>(static_cast<std::byte*>(base) + offset);
}

// A block that is not marked as allocated was freed twice, overwritten, or never ours.
LIBC_IGNORES_POISON A_BLOCK_LINK* allocated_block_of(void* memory) {
    A_BLOCK_LINK* const block = static_cast<A_BLOCK_LINK*>(memory) - 1;
    if(!(block->xBlockSize & xBlockAllocatedBit) || block->pxNextFreeBlock)
        rtos::assertion_failed();
    return block;
}

LIBC_IGNORES_POISON void merge_with_next_if_adjacent(A_BLOCK_LINK* block) {
    const A_BLOCK_LINK* const next = block->pxNextFreeBlock;
    const bool next_ends_list = next->pxNextFreeBlock == nullptr;
    if(block_at(block, block->xBlockSize) != next || next_ends_list) return;
    block->xBlockSize += next->xBlockSize;
    block->pxNextFreeBlock = next->pxNextFreeBlock;
}

} // namespace

LIBC_IGNORES_POISON void Heap::set_up(std::span<std::byte> region) {
    void* start = region.data();
    size_t size = region.size();
    kova_check(std::align(kAlignment, 2 * kHeaderSize, start, size));
    size -= size % kAlignment;
    region_ = {static_cast<std::byte*>(start), size};

    A_BLOCK_LINK* const first = block_at(start, 0);
    pxEnd = block_at(start, size - kHeaderSize);
    *pxEnd = {.pxNextFreeBlock = nullptr, .xBlockSize = 0};
    *first = {.pxNextFreeBlock = pxEnd, .xBlockSize = size - kHeaderSize};
    xStart = {.pxNextFreeBlock = first, .xBlockSize = 0};
    xFreeBytesRemaining = xMinimumEverFreeBytesRemaining = first->xBlockSize;
    libc::poison(start, size);
}

LIBC_IGNORES_POISON void* Heap::allocate(size_t size) {
    if(size == 0 || size > xFreeBytesRemaining) return nullptr;
    const size_t wanted = wanted_size(size);

    A_BLOCK_LINK* previous = &xStart;
    A_BLOCK_LINK* block = previous->pxNextFreeBlock;
    while(block != pxEnd && block->xBlockSize < wanted) {
        previous = block;
        block = block->pxNextFreeBlock;
    }
    if(block == pxEnd) return nullptr;
    if(reinterpret_cast<uintptr_t>(block) % kAlignment != 0) rtos::assertion_failed();

    if(block->xBlockSize - wanted > kMaxUnsplitRest) {
        A_BLOCK_LINK* const rest = block_at(block, wanted);
        rest->pxNextFreeBlock = block->pxNextFreeBlock;
        rest->xBlockSize = block->xBlockSize - wanted;
        block->pxNextFreeBlock = rest;
        block->xBlockSize = wanted;
    }
    previous->pxNextFreeBlock = block->pxNextFreeBlock;

    xFreeBytesRemaining -= block->xBlockSize;
    if(xFreeBytesRemaining < xMinimumEverFreeBytesRemaining) {
        xMinimumEverFreeBytesRemaining = xFreeBytesRemaining;
    }
    block->pxNextFreeBlock = nullptr;
    block->xBlockSize |= xBlockAllocatedBit;
    libc::unpoison(block + 1, size);
    return block + 1;
}

LIBC_IGNORES_POISON void Heap::release(void* memory) {
    A_BLOCK_LINK* const block = allocated_block_of(memory);
    const size_t size = block->xBlockSize & ~xBlockAllocatedBit;
    kova_assert(memory > region_.data() && block < pxEnd);
    kova_assert(size >= kHeaderSize && size - kHeaderSize < region_.size());

    libc::unpoison(memory, size - kHeaderSize);
    std::memset(memory, 0, size - kHeaderSize);
    libc::poison(memory, size - kHeaderSize);

    block->xBlockSize = size;
    xFreeBytesRemaining += size;
    prvInsertBlockIntoFreeList(block);
}

LIBC_IGNORES_POISON size_t Heap::usable_size(void* memory) {
    return (allocated_block_of(memory)->xBlockSize & ~xBlockAllocatedBit) - kHeaderSize;
}

LIBC_IGNORES_POISON std::optional<Heap::FreeBlock> Heap::free_block_after(
    const void* address) const {
    for(const A_BLOCK_LINK* block = xStart.pxNextFreeBlock; block != pxEnd;
        block = block->pxNextFreeBlock) {
        if(std::less<const void*>{}(address, block)) return FreeBlock{block, block->xBlockSize};
    }
    return std::nullopt;
}

LIBC_IGNORES_POISON size_t Heap::largest_free_block() const {
    size_t largest = 0;
    for(const A_BLOCK_LINK* block = xStart.pxNextFreeBlock; block != pxEnd;
        block = block->pxNextFreeBlock) {
        if(block->xBlockSize > largest) largest = block->xBlockSize;
    }
    return largest;
}

LIBC_IGNORES_POISON void Heap::prvInsertBlockIntoFreeList(A_BLOCK_LINK* block) {
    A_BLOCK_LINK* previous = &xStart;
    while(previous->pxNextFreeBlock < block) {
        previous = previous->pxNextFreeBlock;
    }
    block->pxNextFreeBlock = previous->pxNextFreeBlock;
    previous->pxNextFreeBlock = block;

    merge_with_next_if_adjacent(block);
    if(previous != &xStart) merge_with_next_if_adjacent(previous);
}

} // namespace kova
