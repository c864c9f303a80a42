/*
 * Checks the Matter configuration storage and the key-value store against the flash beneath them.
 * A test acts through Config, ConfigurationMgr or the store and then looks at the raw records with
 * stored(), or plants records with write() before the stack starts. The store keeps a map of
 * 16-bit hashes in one record and, for each used slot, a record of the key's text followed
 * directly by the value. Tests that call init_stack() alone keep the event loop waiting, so that
 * no delayed save of the map gets in between their steps.
 */
#include <map>
#include <random>

#include "lib/matter_glue/platform/wmr/KeyValueStoreManagerImpl.h"
#include "platform/matter/device/configuration_manager.h"
#include "tests/unit/matter_platform/stack_fixture.h"

namespace chip::DeviceLayer {
namespace {

using PersistedStorage::KeyValueStoreManagerImpl;
using std::string;
using testing::HasSubstr;
using namespace std::string_literals;

constexpr uint32_t kMap = 0x87500;
// Slot n is the record at kFirstSlot + n. With 255 slots the last one is 0x87501 + 254 = 0x875FF.
constexpr uint32_t kFirstSlot = 0x87501;
constexpr uint32_t kMigrationCounter = 0x87403;

template <typename T>
string number(T value) {
    return string(AsText(BytesOf(value)));
}

class MatterStorage : public StackFixture {
protected:
    // These two go past the code under test, straight to the flash.
    void write(uint32_t key, const string& content) {
        ASSERT_TRUE(nvm_write(nvm_, key, content.data(), content.size()));
    }

    std::optional<string> stored(uint32_t key) {
        size_t size = 0;
        if(!nvm_exists(nvm_, key, &size)) return std::nullopt;
        string content(size, 0);
        EXPECT_TRUE(nvm_read(nvm_, key, content.data(), size));
        return content;
    }

    CHIP_ERROR put(const string& key, const string& value) {
        const StackLock lock;
        return store_.Put(key.c_str(), AsBytes(value));
    }

    CHIP_ERROR erase(const string& key) {
        const StackLock lock;
        return store_.Delete(key.c_str());
    }

    std::optional<string> get(const string& key) {
        std::array<uint8_t, 100> buffer;
        MutableByteSpan value(buffer);
        const CHIP_ERROR result = store_.Get(key.c_str(), value);
        if(result == Error::kValueNotFound) return std::nullopt;
        EXPECT_OK(result);
        return string(AsText(value));
    }

    /// All that a power cut takes from the store is the map in memory.
    void cut_power() {
        ASSERT_OK(store_.Init());
        kova_delay_ms(100);
    }

    /// The hash of "g/fidx" in the map's first entry, and nothing else.
    static string map_of_one() { return number<uint16_t>(0xBC66) + string(508, 0); }

    // Builds a map of the oldest layout: 120 entries of 33 bytes, each the key's text padded with
    // zeros. Slot 2 begins at byte 66, and a key of 32 characters still leaves one zero behind it.
    static string old_map(const std::map<size_t, string>& keys) {
        string map(120 * 33, 0);
        for(const auto& [slot, key] : keys) {
            map.replace(slot * 33, key.size(), key);
        }
        return map;
    }

    kova::Record<Nvm> nvm_{RECORD_NVM};
    KeyValueStoreManagerImpl& store_ = KeyValueStoreManagerImpl::sInstance;
};

TEST_F(MatterStorage, NumbersHaveExactSizesAndKeepToValidKeys) {
    uint16_t narrow = 0;
    ASSERT_OK(Config::WriteConfigValue(0x87309, uint32_t{0x01020304}));
    EXPECT_EQ(stored(0x87309), "\4\3\2\1");
    EXPECT_EQ(Config::ReadConfigValue(0x87309, narrow), Error::kInvalidArgument);
    EXPECT_EQ(Config::ReadConfigValue(0x87308, narrow), Error::kConfigNotFound);

    write(0x10001, "ab");
    EXPECT_EQ(Config::ReadConfigValue(0x10001, narrow), Error::kConfigNotFound);
    EXPECT_EQ(Config::WriteConfigValue(0x87700, true), Error::kInvalidArgument);
    EXPECT_EQ(Config::WriteConfigValueStr(0x871FF, "text"), Error::kConfigNotFound);

    harness::command("fail nvm3_writeData 7");
    EXPECT_EQ(Config::WriteConfigValue(0x87306, true), Error::kInternal);

    uint32_t counter = 0;
    EXPECT_EQ(ConfigurationMgr().ReadPersistedStorageValue(5, counter), Error::kValueNotFound);
    ASSERT_OK(ConfigurationMgr().WritePersistedStorageValue(0x105, 77));
    EXPECT_TRUE(nvm_read_counter(nvm_, 0x87405, &counter) && counter == 77);
}

TEST_F(MatterStorage, TextsAreStoredWithoutTheirTerminator) {
    for(const string& text : {""s, "x"s, "0123456789"s}) {
        ASSERT_OK(Config::WriteConfigValueStr(0x87200, text.c_str()));
        EXPECT_EQ(stored(0x87200), text.empty() ? "\0"s : text);

        size_t length = 99;
        ASSERT_OK(Config::ReadConfigValueStr(0x87200, nullptr, 0, length));
        EXPECT_EQ(length, text.size());
        std::vector<char> buffer(11, '?');
        ASSERT_OK(Config::ReadConfigValueStr(0x87200, buffer.data(), 11, length));
        EXPECT_EQ(buffer.data(), text);
        // Room for the characters alone is refused, because the terminator needs one more: ten
        // digits fit in 11 bytes but not in 10. A size of 0 was accepted above only with a null
        // buffer, which asks for the length alone.
        EXPECT_EQ(Config::ReadConfigValueStr(0x87200, buffer.data(), text.size(), length),
                  Error::kBufferTooSmall);
    }
}

TEST_F(MatterStorage, ValuesAreReadFromAnOffset) {
    start_stack();
    ASSERT_OK(put("key", "0123456789"));
    struct Case {
        size_t offset, room;
        CHIP_ERROR result;
        const char* read;
    };
    // The offset counts from the start of the value, not of the record. Too little room still
    // yields the part that fits. Offset 10 is the end of the ten characters and reads as empty,
    // while 11 lies past it and is an error.
    for(const Case& c : {Case{4, 16, Error::kNone, "456789"},
                         {4, 6, Error::kNone, "456789"},
                         {4, 3, Error::kBufferTooSmall, "456"},
                         {10, 16, Error::kNone, ""},
                         {11, 16, Error::kInvalidArgument, ""}}) {
        std::vector<uint8_t> buffer(c.room);
        MutableByteSpan value(buffer);
        EXPECT_EQ(store_.Get("key", value, c.offset), c.result) << c.offset;
        EXPECT_EQ(AsText(value), c.read);
    }
}

TEST_F(MatterStorage, ANewKeysMapIsSavedAtOnceAndOthersOnceThingsAreQuiet) {
    start_stack();
    ASSERT_OK(put("g/fidx", "first"));
    EXPECT_EQ(stored(kMap), map_of_one());

    // Shows when the map is written next.
    write(kMap, "stale");
    // The loop lasts 3 s, longer than the quiet time of about 2 s, but each put starts that time
    // anew. The map is therefore still stale 1990 ms after the last put and has been written by
    // 2020 ms.
    for(int i = 0; i < 10; ++i) {
        kova_delay_ms(300);
        ASSERT_OK(put("g/fidx", "value"));
    }
    kova_delay_ms(1990);
    EXPECT_EQ(stored(kFirstSlot), "g/fidxvalue");
    EXPECT_EQ(stored(kMap), "stale");
    kova_delay_ms(30);
    EXPECT_EQ(stored(kMap), map_of_one());

    // This key's digest starts with two zeros, which would mark its slot as free.
    EXPECT_EQ(KeyValueStoreManagerImpl::hashKvsKeyString("z/6ea1"), 0xB800);
}

TEST_F(MatterStorage, KeysOfTheSameHashAreToldApart) {
    start_stack();
    const string first = "k/05b", second = "k/12e";
    ASSERT_EQ(store_.hashKvsKeyString(first), store_.hashKvsKeyString(second));

    ASSERT_OK(put(first, "one"));
    EXPECT_EQ(get(second), std::nullopt);
    ASSERT_OK(put(second, "two"));
    EXPECT_EQ(get(first), "one");
    ASSERT_OK(erase(first));
    // Slot 0 is free again by now, but the update has to go to slot 1, where the key already
    // lives. Taking the first free slot would leave two records of one key.
    ASSERT_OK(put(second, "three"));
    EXPECT_EQ(get(first), std::nullopt);
    EXPECT_EQ(stored(kFirstSlot + 1), second + "three");
}

TEST_F(MatterStorage, AFullStoreRefusesOnlyNewKeys) {
    start_stack();
    for(int i = 0; i < 255; ++i) {
        ASSERT_OK(put(std::to_string(i), "value"));
    }
    EXPECT_EQ(put("more", "value"), Error::kStorageFailed);
    EXPECT_OK(put("254", "changed"));
    EXPECT_EQ(stored(0x875FF), "254changed");
    ASSERT_OK(erase("100"));
    EXPECT_OK(put("more", ""));
    EXPECT_EQ(get("more"), "");
}

TEST_F(MatterStorage, AFailureOfTheFlashChangesNothing) {
    start_stack();
    ASSERT_OK(put("key", "old"));
    // Put() depends on reading the flash as well as on writing it. If a failed read passed for a
    // slot of another key, the value would go to slot 1, which the last check rules out.
    for(const string& failure : {"nvm3_writeData"s, "nvm3_readPartialData"s}) {
        harness::command("fail " + failure + " 7");
        EXPECT_EQ(put("key", "new"), Error::kInternal) << failure;
    }
    harness::command("fail nvm3_deleteObject 7");
    EXPECT_EQ(erase("key"), Error::kInternal);
    EXPECT_EQ(get("key"), "old");
    EXPECT_EQ(stored(kFirstSlot + 1), std::nullopt);
}

// The value is written before the map, so the map's failure is the one that has to undo it.
TEST_F(MatterStorage, ANewKeyWhoseMapIsNotSavedIsNotStored) {
    init_stack();
    harness::command("fail nvm3_writeData 7 1 1");
    EXPECT_EQ(put("label", "one"), Error::kInternal);
    EXPECT_EQ(get("label"), std::nullopt);

    // The failed put must also leave the map in memory without the key. Otherwise this put would
    // take the key for a known one, put off saving the map, and lose the value in the power cut.
    ASSERT_OK(put("label", "two"));
    cut_power();
    EXPECT_EQ(get("label"), "two");
}

TEST_F(MatterStorage, PowerCutsLoseNothingThatWasStored) {
    // The loop does not run, so the map is saved only when the store or the test says so.
    init_stack();
    std::mt19937 random(1);
    std::map<string, string> model;

    for(int step = 0; step < 1500; ++step) {
        // Twelve keys, key/a to key/l, are few enough for steps to meet existing keys often and
        // for slots to be freed and reused. Of 20 actions 11 put, 6 erase, 2 flush and 1 cuts the
        // power.
        const string key = "key/" + string(1, static_cast<char>('a' + random() % 12));
        const unsigned action = random() % 20;
        if(action < 11) {
            model[key] = string(random() % 60, static_cast<char>(random()));
            ASSERT_OK(put(key, model[key]));
        } else if(action < 17) {
            ASSERT_EQ(erase(key), model.erase(key) ? Error::kNone : Error::kValueNotFound);
        } else if(action < 19) {
            ASSERT_OK(store_.Flush());
        } else {
            cut_power();
        }
        for(const auto& [known, value] : model) {
            ASSERT_EQ(get(known), value) << "step " << step;
        }
        if(!model.contains(key)) {
            ASSERT_EQ(get(key), std::nullopt) << "step " << step;
        }
    }
}

TEST_F(MatterStorage, APowerCutLeavesNoNewValueUnderADeletedKey) {
    init_stack();
    ASSERT_OK(put("label", "old"));
    ASSERT_OK(store_.Flush());
    ASSERT_OK(erase("label"));
    // The new key can take the slot that the old one left. Its record reads "label/1secret", which
    // also begins with "label", so with the old map still in flash the deleted key would come back
    // with the value "/1secret". The map in flash must therefore be brought up to date in time.
    ASSERT_OK(put("label/1", "secret"));

    cut_power();
    EXPECT_EQ(get("label"), std::nullopt);
    EXPECT_EQ(get("label/1"), "secret");
}

TEST_F(MatterStorage, WhatAPowerCutLeftBehindIsTidiedAtTheNextStart) {
    string map = map_of_one();
    // Bytes 6 and 7 are the entry of slot 3, which gets no record, while slot 7 below gets a
    // record that the map does not list. The counter of 4 says that the migrations have run.
    map.replace(6, 2, number(store_.hashKvsKeyString("deleted")));
    write(kMigrationCounter, number(uint32_t{4}));
    write(kMap, map);
    write(kFirstSlot, "g/fidxkept");
    write(kFirstSlot + 7, "unlistedsecret");

    // The tidying thread gets to run well before there is a stack lock.
    ASSERT_OK(store_.Init());
    kova_delay_ms(100);
    EXPECT_EQ(get("deleted"), std::nullopt);
    EXPECT_THAT(harness::take_log(), HasSubstr("potential Shadow key detected"));

    start_stack();
    EXPECT_EQ(stored(kMap), map_of_one());
    EXPECT_EQ(stored(kFirstSlot + 7), std::nullopt);
    EXPECT_EQ(get("g/fidx"), "kept");
}

TEST_F(MatterStorage, TheOldestLayoutIsMigratedInOrder) {
    const string longest(32, 'k');
    // With no migration counter written, the start runs the migrations from the first. Slot 1 is
    // listed without a record and is dropped. The record of slot 2 already begins with its key, as
    // after a conversion that was cut short, and must not get the key a second time.
    write(kMap, old_map({{0, "g/fidx"}, {1, "no/slot"}, {2, "f/1/n"}, {119, longest}}));
    write(kFirstSlot, "index");
    write(kFirstSlot + 2, "f/1/nconverted before the power failed");
    write(kFirstSlot + 119, "last");
    // These eight records must move to 0x87220 and up before 0x87400 and 0x87401 move to 0x87321
    // and 0x87322, or the two counters would overwrite the first two of them.
    for(uint32_t i = 0; i < 8; ++i) {
        write(0x87321 + i, number(100 + i));
    }
    write(0x87400, number(uint32_t{41}));
    write(0x87401, number(uint32_t{7}));
    write(0x87308, number(uint16_t{9}));

    start_stack();
    EXPECT_EQ(get("g/fidx"), "index");
    EXPECT_EQ(get("no/slot"), std::nullopt);
    EXPECT_EQ(get("f/1/n"), "converted before the power failed");
    EXPECT_EQ(get(longest), "last");
    EXPECT_EQ(stored(kMap)->size(), 510u);
    for(uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(stored(0x87220 + i), number(100 + i));
    }
    EXPECT_EQ(stored(0x87321), number(uint32_t{42}));
    EXPECT_EQ(stored(0x87322), number(uint32_t{7}));
    EXPECT_EQ(stored(0x87218), number(uint16_t{9}));
    EXPECT_EQ(stored(kMigrationCounter), number(uint32_t{4}));
    for(const uint32_t vacated : {0x87323, 0x87328, 0x87400, 0x87401, 0x87308}) {
        EXPECT_EQ(stored(vacated), std::nullopt);
    }
}

TEST_F(MatterStorage, MigrationsThatHaveRunDoNotRunAgain) {
    // With three migrations done, the move from 0x87308 to 0x87218 is still to come. Were the
    // earlier ones repeated, 0x87321 would be moved away instead of being counted up in place.
    write(kMigrationCounter, number(uint32_t{3}));
    write(0x87321, number(uint32_t{41}));
    write(0x87308, number(uint16_t{9}));
    start_stack();
    EXPECT_EQ(stored(0x87321), number(uint32_t{42}));
    EXPECT_EQ(stored(0x87218), number(uint16_t{9}));
}

TEST_F(MatterStorage, ALostMigrationCounterLeavesTheStoreAlone) {
    // Without a counter the migrations start from the first, but this map of 510 bytes is already
    // in the new layout and has to be left as it is.
    write(kMap, map_of_one());
    write(kFirstSlot, "g/fidxkept");
    start_stack();
    EXPECT_EQ(get("g/fidx"), "kept");
}

TEST_F(MatterStorage, AMapOfNoKnownFormatErasesTheStore) {
    // 3961 bytes are one more than the oldest layout's 120 * 33 = 3960 and far from 510, so
    // neither layout fits.
    write(kMap, string(3961, 'x'));
    write(kFirstSlot, "value");
    start_stack();
    EXPECT_THAT(harness::take_log(), HasSubstr("Kvs Key map could not be recovered 19"));
    EXPECT_EQ(stored(kFirstSlot), std::nullopt);
}

TEST_F(MatterStorage, AFactoryResetErasesOnlyTheConfigurationAndTheStore) {
    start_stack();
    const auto kept = {0x10001, 0x87200, 0x87230, 0x87400, 0x87600};
    const auto erased = {0x87300, 0x87318, 0x87322, 0x87500, 0x875FF};
    for(const auto& keys : {kept, erased}) {
        for(const uint32_t key : keys) {
            write(key, "x");
        }
    }
    ASSERT_OK(put("key", "value"));

    ASSERT_OK(ConfigurationMgr().InitiateFactoryReset());
    kova_delay_ms(3000);
    EXPECT_EQ(get("key"), std::nullopt);
    for(const uint32_t key : kept) {
        EXPECT_EQ(stored(key), "x") << key;
    }
    for(const uint32_t key : erased) {
        EXPECT_EQ(stored(key), std::nullopt) << key;
    }
}

TEST_F(MatterStorage, HoursAreCountedAgainAfterOneThatCouldNotBe) {
    start_stack();
    const uint32_t hour = 3600 * 1000;
    kova_delay_ms(hour);
    EXPECT_EQ(stored(0x87322), number(uint32_t{1}));
    // The hour whose old count cannot be read is lost and not made up for: three hours pass and
    // the count ends at 2. The failure must not stop the counting.
    harness::command("fail nvm3_readData 7");
    kova_delay_ms(hour);
    EXPECT_THAT(harness::take_log(), HasSubstr("Failed to get total operational hours"));
    kova_delay_ms(hour);
    EXPECT_EQ(stored(0x87322), number(uint32_t{2}));
}

} // namespace
} // namespace chip::DeviceLayer
