#pragma once

#include <array>

#include "lib/matter_glue/platform/wmr/SilabsConfig.h"
#include "platform/matter/device/key_value_store.h"
#include "platform/matter/system/layer.h"

namespace chip::DeviceLayer::PersistedStorage {

/// Text keys on 255 numbered slots of the configuration store.
///
/// A slot holds the key's characters and then the value. The map holds each slot's key as a hash,
/// or 0 if the slot is free. Lookups go by the map in memory. It is saved before a new key's Put
/// returns, and a while after other changes.
class KeyValueStoreManagerImpl final : public KeyValueStoreManager {
public:
    using Key = Internal::SilabsConfig::Key;

    static KeyValueStoreManagerImpl sInstance;

    /// Waits for the storage, migrates it, loads the map and starts the thread that tidies up.
    CHIP_ERROR Init();

    /// Removes the map and every slot.
    void ErasePartition();

    CHIP_ERROR ForceKeyMapSave();

    /// Converts a store whose map holds the keys themselves, and whose slots hold only values.
    CHIP_ERROR KvsMapMigration();

    static uint16_t hashKvsKeyString(CharSpan key);
    static bool IsValidKvsNvm3Key(Key nvm3Key);

private:
    static constexpr Key kFirstSlot = Internal::SilabsConfig::kConfigKey_KvsFirstKeySlot;
    static constexpr Key kLastSlot = Internal::SilabsConfig::kConfigKey_KvsLastKeySlot;

    CHIP_ERROR _Get(const char* key, void* value, size_t size, size_t* readSize,
                    size_t offset) override;
    CHIP_ERROR _Put(const char* key, const void* value, size_t size) override;
    CHIP_ERROR _Delete(const char* key) override;
    CHIP_ERROR _Flush() override;

    /// Finds the key's slot or else, if one is needed, the first free one.
    CHIP_ERROR MapKvsKeyToNvm3(CharSpan key, uint16_t hash, Key& nvm3Key, bool isSlotNeeded);

    uint16_t& EntryOf(Key slot);

    /// Whether the map and the storage disagree on the slot's being in use.
    bool IsStale(Key slot);

    void ScheduleKeyMapSave();
    static void OnScheduledKeyMapSave(System::Layer* layer, void* context);
    static int32_t KvsKeyMapCleanup(void* argument);

    std::array<uint16_t, kLastSlot - kFirstSlot + 1> mKvsKeyMap{};
    static_assert(sizeof(mKvsKeyMap) == 510);
    bool mMapUnsaved = false;
    bool mDeletionUnsaved = false;
};

} // namespace chip::DeviceLayer::PersistedStorage
