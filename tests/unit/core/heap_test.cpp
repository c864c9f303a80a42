/*
 * Checks the heap against a simple model under random use, and then through the allocation
 * functions for wiping, reallocation, failures, printing and per-thread accounting. The model
 * stores the blocks in use and derives the free ones from the gaps between them, so it has no free
 * list to keep in step. The random test gives the heap a region of its own. The others work on the
 * system heap, so where they look for leaks they compare its free size before and after.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include <gmock/gmock.h>

#include "lib/kova/core/heap_i.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/memmgr.h"
#include "platform/libc/poison.h"
#include "tests/unit/harness/harness.h"

// What the firmware's own calls are bound to on this board.
extern "C" {
void* firmware_calloc(size_t count, size_t size);
void* firmware_realloc(void* memory, size_t size);
char* firmware_strdup(const char* text);
}

namespace {

constexpr size_t kHeader = kova::Heap::kAlignment;

/// Where a first-fit heap must put things, worked out from the gaps between the blocks in use.
class HeapModel {
public:
    using Blocks = std::map<size_t, size_t>; // Sizes by offset, with their headers.

    // The last header's worth of the region is not handed out, so the model ends that much
    // earlier.
    explicit HeapModel(size_t size) : end_(size - kHeader) {}

    std::optional<size_t> allocate(size_t size) {
        // Rounds the size up to whole headers and adds one for the header itself. With a header of
        // 16, 10 bytes give 41 / 16 * 16 = 32.
        const size_t wanted = (size + 2 * kHeader - 1) / kHeader * kHeader;
        for(const auto& [offset, room] : gaps()) {
            if(room < wanted) continue;
            // A remainder of two headers or less stays with the block instead of becoming a free
            // one: with a header of 16, a block of 32 in a gap of 64 takes all 64.
            used_[offset] = room - wanted > 2 * kHeader ? wanted : room;
            return offset + kHeader;
        }
        return std::nullopt;
    }

    void release(size_t offset) { used_.erase(offset - kHeader); }

    // Free neighbours need no merging here, because releasing a block joins the gaps on both sides
    // of it.
    Blocks gaps() const {
        Blocks gaps;
        size_t position = 0;
        for(const auto& [offset, size] : used_) {
            if(offset > position) gaps[position] = offset - position;
            position = offset + size;
        }
        if(end_ > position) gaps[position] = end_ - position;
        return gaps;
    }

private:
    size_t end_;
    Blocks used_;
};

TEST(Heap, AgreesWithAModelUnderRandomUse) {
    alignas(kHeader) static std::byte region[8192];
    const auto offset_of = [](const void* address) -> size_t {
        return static_cast<const std::byte*>(address) - region;
    };
    kova::Heap heap;
    heap.set_up(region);
    HeapModel model(sizeof(region));

    std::mt19937 random(1);
    std::vector<std::span<std::byte>> live;
    size_t lowest_free = SIZE_MAX;
    int refusals = 0;

    for(int step = 0; step < 4000; ++step) {
        if(live.empty() || random() % 100 < 53) {
            const size_t size = 1 + random() % (random() % 4 ? 80 : 900);
            auto* const memory = static_cast<std::byte*>(heap.allocate(size));
            ASSERT_EQ(memory ? std::optional{offset_of(memory)} : std::nullopt,
                      model.allocate(size));
            refusals += !memory;
            if(memory)
                std::ranges::fill(live.emplace_back(memory, size), static_cast<std::byte>(size));
        } else {
            const auto block = live.begin() + random() % live.size();
            // The block was filled with the low byte of its size, 44 for 300 bytes, so a lower
            // count means that something else wrote into it.
            ASSERT_EQ(std::ranges::count(*block, static_cast<std::byte>(block->size())),
                      std::ssize(*block));
            heap.release(block->data());
            model.release(offset_of(block->data()));
            live.erase(block);
        }

        HeapModel::Blocks found;
        size_t total = 0;
        size_t largest = 0;
        for(auto block = heap.free_block_after(nullptr); block;
            block = heap.free_block_after(block->address)) {
            found[offset_of(block->address)] = block->size;
            total += block->size;
            largest = std::max(largest, block->size);
        }
        // The first step allocates, as live is empty, so the untouched heap needs no place in this
        // minimum.
        lowest_free = std::min(lowest_free, total);
        ASSERT_EQ(found, model.gaps()) << "at step " << step;
        ASSERT_EQ(heap.free_bytes(), total);
        ASSERT_EQ(heap.largest_free_block(), largest);
        ASSERT_EQ(heap.minimum_free_bytes(), lowest_free);
    }
    EXPECT_GT(refusals, 0) << "The heap should have run full now and then.";
}

TEST(Heap, FreedMemoryIsWipedAndFreshMemoryIsZero) {
    auto* const secret = static_cast<char*>(std::memset(pvPortMalloc(4000), 'x', 4000));
    vPortFree(secret);
    // Freed memory is poisoned, and without this the sanitizer would stop the test at the read
    // below.
    libc::unpoison(secret, 4000);
    EXPECT_EQ(std::count(secret, secret + 4000, 0), 4000);

    // This one covers the header that stood behind the first.
    auto* const fresh = static_cast<char*>(pvPortMalloc(8000));
    EXPECT_EQ(std::count(fresh, fresh + 8000, 0), 8000);
}

TEST(Heap, ReallocKeepsTheContentsAndFreesTheOldBlock) {
    const size_t free_before = memmgr_get_free_heap();
    auto* const grown = static_cast<char*>(firmware_realloc(firmware_strdup("ten bytes"), 100));
    EXPECT_STREQ(grown, "ten bytes");
    // The count starts a whole header in, to get past the nine letters, which relies on kHeader
    // being at least 9.
    EXPECT_EQ(std::count(grown + kHeader, grown + 100, 0), 100 - ptrdiff_t{kHeader});

    void* const shrunk = firmware_realloc(grown, 3);
    EXPECT_EQ(std::memcmp(shrunk, "ten", 3), 0);
    EXPECT_EQ(firmware_realloc(shrunk, 0), nullptr);
    EXPECT_EQ(memmgr_get_free_heap(), free_before);
}

TEST(Heap, FailureAndMisuseStopTheSystem) {
    // The block has to hold a header too, so a request for its full size does not fit.
    EXPECT_CRASH(pvPortMalloc(memmgr_heap_get_max_free_block()), "out of memory");
    EXPECT_CRASH(pvPortMalloc(SIZE_MAX), "out of memory");
    // With sizes of n bits the product is 2^n + 2, which wraps to 2. Without an overflow check
    // this would succeed as a request for two bytes.
    EXPECT_CRASH(firmware_calloc(SIZE_MAX / 2 + 2, 2), "out of memory");
    EXPECT_CRASH(firmware_calloc(0, 4), "malloc\\(0\\)");
    EXPECT_CRASH(harness::in_interrupt([] { pvPortMalloc(1); }), "memmgt in ISR");
    EXPECT_CRASH(harness::in_interrupt([] { vPortFree(nullptr); }), "memmgt in ISR");

    void* const memory = pvPortMalloc(1);
    vPortFree(memory);
    EXPECT_CRASH(vPortFree(memory), "FreeRTOS Assert");
}

TEST(Heap, TheSanitizerSeesOverrunsAndUseAfterFree) {
    void* const memory = pvPortMalloc(10);
    volatile char* const bytes = static_cast<char*>(memory);
    bytes[9] = 1;
    // The limit is the size asked for, not the size rounded up to the alignment.
    EXPECT_DEATH(bytes[10] = 1, "AddressSanitizer");
    EXPECT_DEATH(bytes[-1] = 1, "AddressSanitizer");
    vPortFree(memory);
    EXPECT_DEATH(bytes[0] = 1, "AddressSanitizer: use-after-poison");
}

TEST(Heap, ThePrintoutSurvivesTheListChangingBetweenLines) {
    static std::string printed;
    std::vector<void*> holes;
    for(int count = 0; count < 10; ++count) {
        holes.push_back(pvPortMalloc(1000));
        // Stays in use, so that the holes on either side do not merge.
        pvPortMalloc(1000);
    }
    std::ranges::for_each(holes, vPortFree);

    // Each line takes two holes, and so soon those that were to be printed next.
    const auto disturb = [](const char* data, size_t size, void*) {
        printed.append(data, size);
        if(!printed.ends_with('\n') || printed.size() > 100) return;
        // The filling makes a walk that still pointed into a taken hole read 0xEE bytes, and the
        // line it printed would fail the pattern.
        std::memset(pvPortMalloc(1000), 0xEE, 1000);
        std::memset(pvPortMalloc(1000), 0xEE, 1000);
    };
    kova_thread_set_stdout_callback(disturb, nullptr);
    memmgr_heap_printf_free_blocks();
    EXPECT_THAT(printed, testing::MatchesRegex("(A 0x[0-9a-f]+ S [0-9]{2,6}\r\n){2,}"));
}

TEST(Heap, ATracedThreadIsChargedForWhatItHolds) {
    const KovaThreadId self = kova_thread_get_current_id();
    EXPECT_EQ(memmgr_heap_get_thread_memory(self), kHeapNotTraced);
    const size_t free_before = memmgr_get_free_heap();

    memmgr_heap_enable_thread_trace(self);
    void* const kept = pvPortMalloc(100 * kHeader);
    void* const handed_over = pvPortMalloc(200 * kHeader);
    // Each block counts with its header: 101 + 201 = 302.
    EXPECT_EQ(memmgr_heap_get_thread_memory(self), 302 * kHeader);
    // The 201 are credited to the thread that allocated them, though another one frees them.
    harness::Thread([=] { vPortFree(handed_over); }).join();
    EXPECT_EQ(memmgr_heap_get_thread_memory(self), 101 * kHeader);

    memmgr_heap_disable_thread_trace(self);
    vPortFree(kept);
    EXPECT_EQ(memmgr_get_free_heap(), free_before);
}

TEST(Heap, ATracedThreadIsChargedWhatItAskedForWhenTheBlockHasMore) {
    constexpr size_t kSize = 2000 * kHeader;
    void* filling = nullptr;
    size_t charged = 0;
    // Started before the hole is made and then held at the flag, so that whatever starting a
    // thread allocates cannot land in the hole.
    harness::Thread traced([&] {
        kova_thread_flags_wait(1, KovaFlagWaitAny, KovaWaitForever);
        filling = pvPortMalloc(kSize - kHeader);
        charged = memmgr_heap_get_thread_memory(kova_thread_get_current_id());
    });
    memmgr_heap_enable_thread_trace(traced.id());

    // A hole one header larger than the request, which the request fills without a split.
    std::byte* const hole = static_cast<std::byte*>(pvPortMalloc(kSize));
    // Keeps the hole from merging with free memory behind it.
    void* const neighbour = pvPortMalloc(kSize);
    EXPECT_EQ(neighbour, hole + kSize + kHeader);
    vPortFree(hole);
    kova_thread_flags_set(traced.id(), 1);
    traced.join();

    EXPECT_EQ(filling, hole);
    // The hole is 2001 headers long with its own, and the request needs 2000. One header over is
    // too little to split off, and the charge is still 2000.
    EXPECT_EQ(charged, kSize);
    memmgr_heap_disable_thread_trace(traced.id());
    vPortFree(filling);
    vPortFree(neighbour);
}

} // namespace
