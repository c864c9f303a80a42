/// A first-fit allocator over one region, whose free list is in address order so that neighbours
/// can merge. It does no locking.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace kova {

/// Stands before every block, free or allocated.
struct A_BLOCK_LINK {
    A_BLOCK_LINK* pxNextFreeBlock; ///< Null while allocated.
    size_t xBlockSize;             ///< With this header, and with the allocated bit.
};

/// Under AddressSanitizer, all but the bytes that callers asked for is poisoned.
class Heap {
public:
    /// The size of a header, and the multiple of every block's address and size.
    static constexpr size_t kAlignment = sizeof(A_BLOCK_LINK);

    struct FreeBlock {
        const void* address; ///< Of its header.
        size_t size;         ///< With its header.
    };

    void set_up(std::span<std::byte> region);

    /// The size of the block, header included, that a request of `size` bytes asks for. A free
    /// block with little more than that is handed out whole.
    static constexpr size_t wanted_size(size_t size) {
        return kAlignment + (size + kAlignment - 1) / kAlignment * kAlignment;
    }

    /// Returns `size` bytes, not yet cleared, or null if no block is large enough or `size` is 0.
    void* allocate(size_t size);

    /// Wipes a block and takes it back. A pointer that is not allocated stops the system.
    void release(void* memory);

    /// The size of an allocated block without its header, which may be more than was asked for.
    static size_t usable_size(void* memory);

    /// The first free block above `address`. Unlike a link, an address cannot go stale.
    std::optional<FreeBlock> free_block_after(const void* address) const;

    size_t largest_free_block() const;
    size_t free_bytes() const { return xFreeBytesRemaining; }
    size_t minimum_free_bytes() const { return xMinimumEverFreeBytesRemaining; }

private:
    void prvInsertBlockIntoFreeList(A_BLOCK_LINK* block);

    std::span<std::byte> region_;
    A_BLOCK_LINK xStart{};         ///< Leads to the lowest free block.
    A_BLOCK_LINK* pxEnd = nullptr; ///< An empty block at the region's end, which ends the list.
    size_t xFreeBytesRemaining = 0;
    size_t xMinimumEverFreeBytesRemaining = 0;
};

} // namespace kova
