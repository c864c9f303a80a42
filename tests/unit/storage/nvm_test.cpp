// The storage wrapper, on the real store and the simulated flash.

#include "applications/services/nvm/nvm.h"

#include <array>
#include <numeric>
#include <vector>

#include "applications/services/wifi/wifi.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/record.h"
#include "tests/unit/harness/harness.h"

namespace {

Nvm* start() {
    kova_record_create(RECORD_WIFI, nullptr);
    nvm_on_system_start();
    return static_cast<Nvm*>(kova_record_open(RECORD_NVM));
}

TEST(Nvm, ReadsAnObjectWholeOrByARangeInsideIt) {
    Nvm* nvm = start();
    std::vector<uint8_t> object(4093);
    std::iota(object.begin(), object.end(), 0);
    size_t size = 99;
    // One byte over the limit of 4092. The refused write leaves no object behind, and a lookup
    // that finds nothing leaves the caller's size at 99.
    EXPECT_FALSE(nvm_write(nvm, 1, object.data(), 4093));
    EXPECT_FALSE(nvm_exists(nvm, 1, &size));
    EXPECT_EQ(size, 99u);

    object.pop_back();
    ASSERT_TRUE(nvm_write(nvm, 1, object.data(), object.size()));
    EXPECT_TRUE(nvm_exists(nvm, 1, &size));
    EXPECT_EQ(size, 4092u);

    std::vector<uint8_t> copy(4092);
    EXPECT_FALSE(nvm_read(nvm, 1, copy.data(), 4091));
    EXPECT_TRUE(nvm_read(nvm, 1, copy.data(), 4092));
    EXPECT_EQ(copy, object);

    std::array<uint8_t, 2> part{};
    // 4090 + 2 ends exactly at the object's end, while 4091 + 2 runs one byte over. SIZE_MAX + 2
    // wraps to 1, so a bounds check that simply added the two would let it through.
    EXPECT_TRUE(nvm_read_partial(nvm, 1, part.data(), 4090, 2));
    EXPECT_EQ(part, (std::array{object[4090], object[4091]}));
    EXPECT_FALSE(nvm_read_partial(nvm, 1, part.data(), 4091, 2));
    EXPECT_FALSE(nvm_read_partial(nvm, 1, part.data(), SIZE_MAX, 2));
}

TEST(Nvm, KeepsCountersApartFromDataAndKeysWithinTwentyBits) {
    Nvm* nvm = start();
    uint32_t value = 0;
    // Incrementing does not create a missing counter. From 41, the two increments further down
    // give 43, the first of them with no place for the result.
    EXPECT_FALSE(nvm_increment_counter(nvm, 0xFFFFF, &value));
    ASSERT_TRUE(nvm_write_counter(nvm, 0xFFFFF, 41));
    EXPECT_TRUE(nvm_increment_counter(nvm, 0xFFFFF, nullptr));
    EXPECT_TRUE(nvm_increment_counter(nvm, 0xFFFFF, &value));
    EXPECT_EQ(value, 43u);
    EXPECT_FALSE(nvm_read(nvm, 0xFFFFF, &value, sizeof(value)));

    ASSERT_TRUE(nvm_write(nvm, 0, &value, sizeof(value)));
    EXPECT_FALSE(nvm_read_counter(nvm, 0, &value));
    EXPECT_FALSE(nvm_increment_counter(nvm, 0, &value));

    // Cut to twenty bits, 0x100000 would become key 0, which holds an object at this point, so
    // dropping the high bits would show here.
    EXPECT_FALSE(nvm_write(nvm, 0x100000, &value, sizeof(value)));
    EXPECT_FALSE(nvm_exists(nvm, 0x100000, nullptr));
    EXPECT_TRUE(nvm_delete(nvm, 0));
    EXPECT_FALSE(nvm_delete(nvm, 0));
}

TEST(Nvm, LosesNoIncrementToThreadsThatPreemptEachOther) {
    constexpr uint32_t kRounds = 1000;
    Nvm* nvm = start();
    ASSERT_TRUE(nvm_write_counter(nvm, 1, 0));

    uint32_t urgent_rounds = 0;
    bool done = false;
    // The high priority lets this thread interrupt the loop below even in the middle of an
    // increment; the one-tick delay hands the processor back.
    harness::Thread urgent(
        [&] {
            while(!done) {
                ++urgent_rounds;
                EXPECT_TRUE(nvm_increment_counter(nvm, 1, nullptr));
                kova_delay_tick(1);
            }
        },
        KovaThreadPriorityHigh);
    for(uint32_t round = 0; round < kRounds; ++round) {
        EXPECT_TRUE(nvm_increment_counter(nvm, 1, nullptr));
    }
    done = true;
    urgent.join();

    uint32_t total = 0;
    EXPECT_TRUE(nvm_read_counter(nvm, 1, &total));
    // An increment lost between reading and writing back would leave the total short. The next
    // check makes sure that the urgent thread really did cut in.
    EXPECT_EQ(total, kRounds + urgent_rounds);
    EXPECT_GT(urgent_rounds, 3u);
}

TEST(Nvm, StopsTheSystemIfTheStoreCannotBeOpened) {
    harness::command("fail nvm3_initDefault 1");
    EXPECT_CRASH(start(), "kova_check failed");
}

} // namespace
