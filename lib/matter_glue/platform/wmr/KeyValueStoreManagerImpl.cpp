#include "lib/matter_glue/platform/wmr/KeyValueStoreManagerImpl.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/thread.h"
#include "lib/matter_glue/platform/wmr/MigrationManager.h"
#include "lib/matter_glue/platform/wmr/PlatformManagerImpl.h"
#include "platform/matter/core/bytes.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/crypto/primitives.h"

namespace chip::DeviceLayer::PersistedStorage {
namespace {

using Config = Internal::SilabsConfig;

constexpr Config::Key kMapKey = Config::kConfigKey_KvsStringKeyMap;
constexpr uint16_t kFree = 0;
constexpr uint32_t kSaveDelayMs = 2000;

constexpr uint32_t kCleanupStackSize = 2048;
constexpr uint32_t kLockPollMs = 10;

constexpr size_t kOldEntryCount = 120;
constexpr size_t kOldEntrySize = kMaxKeyLength + 1;

/// Reads as much of the start of a value as `bytes` holds, and shrinks that to what was read.
CHIP_ERROR ReadInto(Config::Key key, std::vector<uint8_t>& bytes) {
    size_t length = 0;
    const CHIP_ERROR result = Config::ReadConfigValueBin(key, bytes.data(), bytes.size(), length);
    bytes.resize(length);
    return result;
}

/// Gives kValueNotFound if the slot is missing or starts with something else.
CHIP_ERROR MatchKey(Config::Key slot, CharSpan key) {
    std::vector<uint8_t> start(key.size());
    const CHIP_ERROR result = ReadInto(slot, start);
    if(result == Error::kConfigNotFound) {
        LogError(LogModule::kDeviceLayer,
                 "Key Hash with no associated NVM3 entry - potential Shadow key detected");
        return Error::kValueNotFound;
    }
    if(result != Error::kBufferTooSmall) CHIP_TRY(result);
    return Require(AsText(start) == key, Error::kValueNotFound);
}

CHIP_ERROR WriteSlot(Config::Key slot, CharSpan key, ByteSpan value) {
    std::vector<uint8_t> content(key.size() + value.size());
    ByteWriter(content).PutBytes(AsBytes(key)).PutBytes(value);
    return Config::WriteConfigValueBin(slot, content.data(), content.size());
}

/// Puts the key in front of a value of the old format.
CHIP_ERROR ConvertSlot(Config::Key slot, CharSpan key, size_t size) {
    std::vector<uint8_t> value(size);
    CHIP_TRY(ReadInto(slot, value));
    // A conversion that a power cut broke off has been here already.
    if(AsText(value).starts_with(key)) return Error::kNone;
    return WriteSlot(slot, key, value);
}

void FreeWhenStopped(KovaThread* thread, KovaThreadState state, void*) {
    if(state == KovaThreadStateStopped) kova_thread_free(thread);
}

} // namespace

constinit KeyValueStoreManagerImpl KeyValueStoreManagerImpl::sInstance;

KeyValueStoreManager& KeyValueStoreMgr() {
    return KeyValueStoreManagerImpl::sInstance;
}

CHIP_ERROR KeyValueStoreManagerImpl::Init() {
    CHIP_TRY(Config::Init());
    Silabs::MigrationManager::GetMigrationInstance().applyMigrations();

    mKvsKeyMap.fill(kFree);
    size_t length = 0;
    const MutableByteSpan map = MutableBytesOf(mKvsKeyMap);
    const CHIP_ERROR result = Config::ReadConfigValueBin(kMapKey, map.data(), map.size(), length);
    if(result != Error::kConfigNotFound) CHIP_TRY(result);

    KovaThread* cleanup =
        kova_thread_alloc_ex("KvsKeyMapCleanupTask", kCleanupStackSize, KvsKeyMapCleanup, this);
    kova_thread_set_priority(cleanup, KovaThreadPriorityLowest);
    kova_thread_set_state_callback(cleanup, FreeWhenStopped);
    kova_thread_start(cleanup);
    return Error::kNone;
}

CHIP_ERROR KeyValueStoreManagerImpl::_Get(const char* key, void* value, size_t size,
                                          size_t* readSize, size_t offset) {
    if(key == nullptr) return Error::kInvalidArgument;
    Key slot = 0;
    CHIP_TRY(MapKvsKeyToNvm3(key, hashKvsKeyString(key), slot, false));

    size_t length = 0;
    const CHIP_ERROR result = Config::ReadConfigValueBin(slot, static_cast<uint8_t*>(value), size,
                                                         length, std::strlen(key) + offset);
    if(readSize != nullptr) *readSize = length;
    return Internal::AsValueError(result);
}

CHIP_ERROR KeyValueStoreManagerImpl::_Put(const char* key, const void* value, size_t size) {
    if(key == nullptr) return Error::kInvalidArgument;
    const uint16_t hash = hashKvsKeyString(key);
    Key slot = 0;
    CHIP_TRY(MapKvsKeyToNvm3(key, hash, slot, true));
    const bool isNew = EntryOf(slot) == kFree;
    // The saved map may still give this slot to a deleted key. After a power cut the new value
    // would then lie under the old hash, where nothing could find it or erase it.
    if(isNew && mDeletionUnsaved) CHIP_TRY(ForceKeyMapSave());
    CHIP_TRY(WriteSlot(slot, key, {static_cast<const uint8_t*>(value), size}));
    EntryOf(slot) = hash;
    ScheduleKeyMapSave();
    // The caller may answer a peer as soon as this returns, and a slot that the saved map does not
    // lead to is erased at the next start. A key that was there already has its saved entry.
    if(!isNew) return Error::kNone;
    const CHIP_ERROR saved = ForceKeyMapSave();
    // Else a retry would find the key, take it for one that is saved, and be answered unsaved.
    if(Failed(saved)) EntryOf(slot) = kFree;
    return saved;
}

CHIP_ERROR KeyValueStoreManagerImpl::_Delete(const char* key) {
    if(key == nullptr) return Error::kInvalidArgument;
    Key slot = 0;
    CHIP_TRY(MapKvsKeyToNvm3(key, hashKvsKeyString(key), slot, false));
    CHIP_TRY(Config::ClearConfigValue(slot));
    EntryOf(slot) = kFree;
    mDeletionUnsaved = true;
    ScheduleKeyMapSave();
    return Error::kNone;
}

CHIP_ERROR KeyValueStoreManagerImpl::_Flush() {
    return mMapUnsaved ? ForceKeyMapSave() : Error::kNone;
}

void KeyValueStoreManagerImpl::ErasePartition() {
    for(Key key = kMapKey; key <= kLastSlot; ++key) {
        std::ignore = Config::ClearConfigValue(key);
    }
    mKvsKeyMap.fill(kFree);
    mMapUnsaved = mDeletionUnsaved = false;
}

CHIP_ERROR KeyValueStoreManagerImpl::MapKvsKeyToNvm3(CharSpan key, uint16_t hash, Key& nvm3Key,
                                                     bool isSlotNeeded) {
    for(nvm3Key = kFirstSlot; nvm3Key <= kLastSlot; ++nvm3Key) {
        if(EntryOf(nvm3Key) != hash) continue;
        // A slot that cannot be read may be the key's, which must then not get a second one.
        const CHIP_ERROR result = MatchKey(nvm3Key, key);
        if(result != Error::kValueNotFound) return result;
    }
    if(!isSlotNeeded) return Error::kValueNotFound;

    for(nvm3Key = kFirstSlot; nvm3Key <= kLastSlot; ++nvm3Key) {
        if(EntryOf(nvm3Key) == kFree) return Error::kNone;
    }
    return Error::kStorageFailed;
}

uint16_t KeyValueStoreManagerImpl::hashKvsKeyString(CharSpan key) {
    Crypto::Sha256Digest digest{};
    kova_check(!Failed(Crypto::Hash_SHA256(AsBytes(key), digest)));
    uint16_t hash = kFree;
    for(size_t i = 0; hash == kFree && i + 1 < digest.size(); ++i) {
        hash = static_cast<uint16_t>(digest[i] | digest[i + 1] << 8);
    }
    return hash;
}

bool KeyValueStoreManagerImpl::IsValidKvsNvm3Key(Key nvm3Key) {
    return nvm3Key >= kFirstSlot && nvm3Key <= kLastSlot;
}

uint16_t& KeyValueStoreManagerImpl::EntryOf(Key slot) {
    kova_check(IsValidKvsNvm3Key(slot));
    return mKvsKeyMap[slot - kFirstSlot];
}

void KeyValueStoreManagerImpl::ScheduleKeyMapSave() {
    mMapUnsaved = true;
    System::Layer& layer = System::SystemLayer();
    if(Failed(layer.StartTimer(kSaveDelayMs, OnScheduledKeyMapSave, nullptr))) {
        OnScheduledKeyMapSave(&layer, nullptr);
    }
}

void KeyValueStoreManagerImpl::OnScheduledKeyMapSave(System::Layer*, void*) {
    LogFailure(LogModule::kDeviceLayer, "Saving the key map", sInstance.Flush());
}

CHIP_ERROR KeyValueStoreManagerImpl::ForceKeyMapSave() {
    const ByteSpan map = BytesOf(mKvsKeyMap);
    CHIP_TRY(Config::WriteConfigValueBin(kMapKey, map.data(), map.size()));
    mMapUnsaved = mDeletionUnsaved = false;
    return Error::kNone;
}

bool KeyValueStoreManagerImpl::IsStale(Key slot) {
    return (EntryOf(slot) != kFree) != Config::ConfigValueExists(slot);
}

// Mends what a power cut between a change and the saving of the map leaves behind: entries whose
// slot is gone, and slots that no entry leads to.
int32_t KeyValueStoreManagerImpl::KvsKeyMapCleanup(void* argument) {
    auto& store = *static_cast<KeyValueStoreManagerImpl*>(argument);

    // Without the lock, a change that is under way looks stale too. So this only finds the start.
    Key slot = kFirstSlot;
    while(slot <= kLastSlot && !store.IsStale(slot)) {
        ++slot;
    }
    if(slot > kLastSlot) return 0;

    while(!PlatformManagerImpl::sInstance.HasStackLock()) {
        kova_delay_ms(kLockPollMs);
    }
    const StackLock lock;
    for(; slot <= kLastSlot; ++slot) {
        if(!store.IsStale(slot)) continue;
        if(store.EntryOf(slot) == kFree) {
            std::ignore = Config::ClearConfigValue(slot);
        } else {
            store.EntryOf(slot) = kFree;
            store.mMapUnsaved = true;
        }
    }
    OnScheduledKeyMapSave(nullptr, nullptr);
    return 0;
}

CHIP_ERROR KeyValueStoreManagerImpl::KvsMapMigration() {
    // A map of today's size is here if the migration counter was lost. It needs no converting.
    size_t size = 0;
    if(!Config::ConfigValueExists(kMapKey, size) || size == sizeof(mKvsKeyMap)) return Error::kNone;

    std::vector<uint8_t> oldMap(kOldEntryCount * kOldEntrySize);
    if(const CHIP_ERROR result = ReadInto(kMapKey, oldMap); Failed(result)) {
        LogError(LogModule::kDeviceLayer,
                 "Migration failed ! Kvs Key map could not be recovered %lx", Code(result));
        ErasePartition();
        return result;
    }

    mKvsKeyMap.fill(kFree);
    ByteReader entries(oldMap);
    for(Key slot = kFirstSlot; !entries.Rest().empty(); ++slot) {
        const CharSpan entry = AsText(entries.Take(kOldEntrySize));
        const CharSpan key = entry.substr(0, std::min(entry.find('\0'), kMaxKeyLength));
        if(key.empty() || !Config::ConfigValueExists(slot, size)) continue;
        std::ignore = ConvertSlot(slot, key, size);
        EntryOf(slot) = hashKvsKeyString(key);
    }
    return ForceKeyMapSave();
}

} // namespace chip::DeviceLayer::PersistedStorage
