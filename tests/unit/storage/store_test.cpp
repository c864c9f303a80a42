// The object store against a plain map, on flash whose power can fail at any byte.

#include "platform/nvm3/store.h"

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "tests/unit/harness/harness.h"

namespace {

using nvm3::Kind;
using nvm3::Store;
using Bytes = std::vector<uint8_t>;
using Contents = std::map<uint32_t, std::pair<Kind, Bytes>>;

constexpr size_t kNoCut = SIZE_MAX;

/// Once the power has failed it ignores every write, so what the store goes on to do has no effect.
struct MemoryFlash final : nvm3::Flash {
    MemoryFlash(uint32_t size, uint32_t sector) : cells(size, 0xFF), sector_size(sector) {}

    void read(uint32_t offset, std::span<uint8_t> data) override {
        std::copy_n(cells.data() + offset, data.size(), data.data());
    }

    // Programming only clears bits, as in NOR flash: 0xF0 written over 0x3C leaves 0x30, and it
    // takes an erase to bring ones back. A dead cell skips programming but not erasing.
    void program(uint32_t offset, std::span<const uint8_t> data) override {
        const size_t count = spend(data.size());
        for(size_t index = 0; index < count; ++index) {
            if(offset + index != dead_cell) cells.at(offset + index) &= data[index];
        }
    }

    void erase_sector(uint32_t offset) override {
        ++erasures;
        // A cut during an erase leaves the front of the sector at 0xFF and the rest as it was.
        std::fill_n(cells.data() + offset, spend(sector_size), 0xFF);
    }

    // Grants as many of the bytes as the power still lasts for. With cut_at 10 and written 8, a
    // request for 4 gets 2 and later ones get 0. written never passes cut_at, so the subtraction
    // cannot wrap.
    size_t spend(size_t bytes) {
        bytes = std::min(bytes, cut_at - written);
        written += bytes;
        return bytes;
    }

    /// Powers up, and opens a store that knows only what is in the flash.
    Store boot(size_t cut_after = kNoCut) {
        // Opening runs at full power and outside the count, so cut_after measures only the changes
        // that follow. The store goes on working on this flash, which has to outlive it.
        cut_at = kNoCut;
        Store store(*this, static_cast<uint32_t>(cells.size()), sector_size);
        EXPECT_EQ(store.open(), NVM3_OK);
        written = 0;
        cut_at = cut_after;
        return store;
    }

    Bytes cells;
    uint32_t sector_size;
    size_t written = 0;
    size_t cut_at = kNoCut;
    size_t dead_cell = SIZE_MAX;
    int erasures = 0;
};

struct Change {
    uint32_t key;
    Kind kind;
    Bytes data;
    bool clears_all = false;

    nvm3_Status_t apply(Store& store) const {
        return clears_all ? store.clear() : store.put(key, kind, data);
    }

    Contents applied_to(Contents contents) const {
        if(clears_all) return {};
        contents.erase(key);
        if(kind != Kind::Deletion) contents[key] = {kind, data};
        return contents;
    }
};

// Of ten values of choice, two give a deletion, one a counter and seven data. A deletion carries
// no bytes, a counter exactly 4, and data from 0 to max_size inclusive.
Change random_change(std::mt19937& random, uint32_t keys, size_t max_size) {
    Change change{.key = static_cast<uint32_t>(random() % keys), .kind = Kind::Data};
    const auto choice = random() % 10;
    if(choice < 2) {
        change.kind = Kind::Deletion;
        return change;
    }
    if(choice == 2) change.kind = Kind::Counter;
    change.data.resize(change.kind == Kind::Counter ? 4 : random() % (max_size + 1));
    // Bytes that look erased are the ones that can hide a cut.
    std::ranges::generate(change.data, [&] { return random() % 4 == 0 ? 0xFF : random() % 256; });
    return change;
}

Contents contents_of(const Store& store, uint32_t keys) {
    Contents contents;
    for(uint32_t key = 0; key < keys; ++key) {
        if(const std::optional record = store.find(key)) {
            Bytes data(record->size);
            store.read(*record, 0, data);
            contents[key] = {record->kind, data};
        }
    }
    return contents;
}

// The room the contents take in a freshly packed bank: one record for each live key, and nothing
// for deletions or replaced values.
size_t footprint_of(const Contents& contents) {
    size_t total = nvm3::Bank::kFirstRecord;
    for(const auto& [key, value] : contents) {
        total += nvm3::Record::kHeaderSize + value.second.size();
    }
    return total;
}

TEST(Store, HoldsTheOldOrTheNewAfterACutAtEveryByte) {
    constexpr uint32_t kKeys = 5;
    const Change follow_up{.key = 0, .kind = Kind::Data, .data = {1, 2, 3}};
    std::mt19937 random(1);
    MemoryFlash flash(512, 128);
    Contents model;

    for(int step = 0; step < 80; ++step) {
        Change change = random_change(random, kKeys, 30);
        change.clears_all = step == 60;
        const Contents changed = change.applied_to(model);

        MemoryFlash uncut = flash;
        Store store = uncut.boot();
        ASSERT_EQ(change.apply(store), NVM3_OK);

        // The uncut copy gives the number of bytes the change writes. A cut at 0 lets nothing
        // through; one at uncut.written lets the whole change through, and then only the new
        // contents will do.
        for(size_t cut = 0; cut <= uncut.written; ++cut) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", cut at " << cut);
            MemoryFlash torn = flash;
            store = torn.boot(cut);
            change.apply(store);

            store = torn.boot();
            const Contents found = contents_of(store, kKeys);
            ASSERT_TRUE(found == changed || (found == model && cut < uncut.written));
            // Surviving the cut is not enough: the torn flash must also take another change and
            // keep it over a restart.
            ASSERT_EQ(follow_up.apply(store), NVM3_OK);
            ASSERT_EQ(contents_of(torn.boot(), kKeys), follow_up.applied_to(found));
        }

        // Every third step the run goes on from a cut, so that the wreckage piles up.
        store = flash.boot(step % 3 == 2 ? random() % uncut.written : kNoCut);
        change.apply(store);
        // After a cut either outcome is right, so the model follows what the flash really holds.
        model = contents_of(flash.boot(), kKeys);
    }
    EXPECT_GT(flash.erasures, 10) << "The run must include repacks";
}

struct Load {
    const char* name;
    uint32_t keys;
    size_t max_size;
    int steps;
};

TEST(Store, MatchesAMapAndRefusesOnlyWhenFull) {
    for(const Load& load : {Load{"more keys than the cache holds", 320, 40, 1500},
                            Load{"the largest objects", 16, NVM3_MAX_OBJECT_SIZE, 200}}) {
        SCOPED_TRACE(load.name);
        std::mt19937 random(2);
        MemoryFlash flash(0xA000, 4096);
        Store store = flash.boot();
        Contents model;
        int refusals = 0;

        for(int step = 1; step <= load.steps; ++step) {
            const Change change = random_change(random, load.keys, load.max_size);
            Contents changed = change.applied_to(model);
            // Half the flash is the most that live records may take, here 20480 of 40960 bytes.
            // Replaced values do not count, so a refusal below that limit fails the test, and so
            // does an acceptance above it.
            const bool fits = footprint_of(changed) <= flash.cells.size() / 2;
            ASSERT_EQ(change.apply(store), fits ? NVM3_OK : NVM3_ERR_STORAGE_FULL) << step;
            // A refused change leaves the model alone, so the old value has to survive in the
            // store.
            if(fits) model = std::move(changed);
            refusals += !fits;

            if(step % 100 != 0) continue;
            ASSERT_EQ(contents_of(store, load.keys), model) << step;
            if(step % 500 == 0) store = flash.boot();
        }
        EXPECT_EQ(contents_of(flash.boot(), load.keys), model);
        EXPECT_GT(flash.erasures, 0);
        EXPECT_TRUE(model.size() > 200 || refusals > 0) << "The load is too light to show anything";
    }
}

TEST(Store, ClearingLeavesNoTraceInTheFlash) {
    MemoryFlash flash(512, 128);
    Store store = flash.boot();
    const Bytes secret(20, 0x5A);
    ASSERT_EQ(store.put(1, Kind::Data, secret), NVM3_OK);
    ASSERT_EQ(store.clear(), NVM3_OK);
    // Looks through the raw cells, since find() would not show a value that is merely marked as
    // deleted.
    EXPECT_EQ(std::search(flash.cells.begin(), flash.cells.end(), secret.begin(), secret.end()),
              flash.cells.end());
}

TEST(Store, NeverAcknowledgesWhatADeadCellLost) {
    constexpr uint32_t kKeys = 3;
    for(size_t cell = 20; cell < 512; cell += 7) {
        std::mt19937 random(3);
        MemoryFlash flash(512, 128);
        Store store = flash.boot();
        // The cell fails only once the flash is formatted, and then keeps its value until an erase
        // sets it to 0xFF.
        flash.dead_cell = cell;
        Contents model;
        for(int step = 0; step < 30; ++step) {
            const Change change = random_change(random, kKeys, 30);
            // Only acknowledged changes count. If the store returned NVM3_OK for a record that the
            // dead cell spoiled, the contents after the restart would differ from the model.
            if(change.apply(store) == NVM3_OK) model = change.applied_to(model);
        }
        ASSERT_EQ(contents_of(flash.boot(), kKeys), model) << "dead cell " << cell;
    }
}

TEST(Store, FormatsFlashThatHoldsNoise) {
    std::mt19937 random(4);
    MemoryFlash flash(512, 128);
    std::ranges::generate(flash.cells, random);
    Store store = flash.boot();
    // Noise must not pass for records, and boot() has already checked that opening succeeds.
    EXPECT_EQ(contents_of(store, 8), Contents{});
    EXPECT_EQ(store.put(7, Kind::Data, Bytes{1}), NVM3_OK);
    EXPECT_TRUE(flash.boot().find(7));
}

} // namespace
