#include "tests/fuzz/snapshot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include "sim/board.h"

extern "C" {
extern uint64_t board_data_start[], board_data_end[];
void* __real_calloc(size_t count, size_t size);
void __real_free(void* block);
void* __real_mmap(void* address, size_t size, int protection, int flags, int file, off_t offset);
}

namespace fuzz::snapshot {
namespace {

using Words = std::span<uint64_t>;

constexpr size_t kWord = sizeof(uint64_t);
constexpr size_t kHeapWords = 64 * 1024 * 1024 / kWord;
constexpr size_t kHeaderWords = 2;
constexpr size_t kMostStacks = 64;

/// No thread waits deeper in its stack than this.
constexpr size_t kLiveStackWords = 32 * 1024 / kWord;

/// What the two allocators know. It is put back with the rest of the board.
struct Books {
    size_t heap_used;
    std::array<uint64_t*, 64> free_blocks; ///< A list for each power of two.
    std::array<bool, kMostStacks> stack_in_use;
};

struct Copy {
    Words place;
    std::vector<uint64_t> saved;
};

[[gnu::section("board_data")]] Books books;
alignas(std::max_align_t) uint64_t heap[kHeapWords];
std::array<Words, kMostStacks> stacks;
constinit std::vector<Copy> copies;
bool board_is_running = true;

void* allocate(size_t size) {
    const size_t words = std::bit_ceil(kHeaderWords + (size + kWord - 1) / kWord);
    const int list = std::countr_zero(words);
    uint64_t* block = books.free_blocks[list];
    if(block) {
        books.free_blocks[list] = reinterpret_cast<uint64_t*>(block[1]);
    } else {
        if(words > kHeapWords - books.heap_used) sim::board::fail("the world's heap is full");
        block = &heap[std::exchange(books.heap_used, books.heap_used + words)];
        block[0] = list;
    }
    return std::memset(block + kHeaderWords, 0, size);
}

void release(uint64_t* block) {
    block[1] = reinterpret_cast<uint64_t>(std::exchange(books.free_blocks[block[0]], block));
}

/// Unlike memcpy, it may touch poisoned memory and the record of the poison.
[[clang::no_sanitize("address", "undefined"), clang::no_builtin]] void copy_words(
    const uint64_t* from, size_t count, uint64_t* to) {
    for(size_t index = 0; index < count; ++index) {
        to[index] = from[index];
    }
}

void save(Words place) {
    copies.push_back({place, std::vector<uint64_t>(place.size())});
    copy_words(place.data(), place.size(), copies.back().saved.data());
}

void save_with_poison(Words place) {
    size_t scale = 0, offset = 0;
    __asan_get_shadow_mapping(&scale, &offset);
    const uintptr_t shadow = (reinterpret_cast<uintptr_t>(place.data()) >> scale) + offset;
    save(place);
    save({reinterpret_cast<uint64_t*>(shadow), place.size() >> scale});
}

} // namespace

void take() {
    board_is_running = false;
    save_with_poison({board_data_start, board_data_end});
    save({heap, books.heap_used});
    for(size_t index = 0; index < kMostStacks; ++index) {
        if(books.stack_in_use[index]) save_with_poison(stacks[index].last(kLiveStackWords));
    }
}

Excursion::Excursion() : first_free_descriptor_(dup(STDERR_FILENO)) {
    board_is_running = true;
}

Excursion::~Excursion() {
    board_is_running = false;
    closefrom(first_free_descriptor_);
    for(const Copy& copy : copies) {
        copy_words(copy.saved.data(), copy.saved.size(), copy.place.data());
    }
}

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    return board_is_running ? allocate(count * size) : __real_calloc(count, size);
}

extern "C" void __wrap_free(void* block) {
    if(block < std::begin(heap) || block >= std::end(heap)) return __real_free(block);
    release(static_cast<uint64_t*>(block) - kHeaderWords);
}

// Only fibers map memory, always the same amount. A stack is mapped once and used again and again.
extern "C" void* __wrap_mmap(void* address, size_t size, int protection, int flags, int file,
                             off_t offset) {
    const size_t index = std::ranges::find(books.stack_in_use, false) - books.stack_in_use.begin();
    books.stack_in_use.at(index) = true;
    Words& stack = stacks[index];
    if(stack.empty()) {
        stack = {
            static_cast<uint64_t*>(__real_mmap(address, size, protection, flags, file, offset)),
            size / kWord};
    }
    ASAN_UNPOISON_MEMORY_REGION(stack.last(kLiveStackWords).data(), kLiveStackWords * kWord);
    return stack.data();
}

extern "C" int __wrap_munmap(void* address, size_t) {
    books.stack_in_use.at(std::ranges::find(stacks, address, &Words::data) - stacks.begin()) =
        false;
    return 0;
}

} // namespace fuzz::snapshot

// The firmware's operator delete, which serves the whole process, ends in `free`.
void* operator new(size_t size) {
    return calloc(1, size);
}

void* operator new[](size_t size) {
    return calloc(1, size);
}
