#include "lib/matter_glue/platform/wmr/MigrationManager.h"

#include <tuple>

#include "lib/matter_glue/platform/wmr/KeyValueStoreManagerImpl.h"

namespace chip::DeviceLayer::Silabs {
namespace {

using Config = Internal::SilabsConfig;

constexpr Config::Key kOldFirstCredentialKey = 0x87321;
constexpr Config::Key kOldBootCountKey = 0x87400;
constexpr Config::Key kOldOperationalHoursKey = 0x87401;
constexpr Config::Key kOldHardwareVersionKey = 0x87308;

struct Migration {
    uint32_t group;
    CHIP_ERROR (*run)();
};

// The order matters: the credentials vacate the keys into which the counters move.
constexpr Migration kMigrations[] = {
    {1, MigrateKvsMap},
    {2, MigrateDacProvider},
    {3, MigrateCounterConfigs},
    {4, MigrateHardwareVersion},
};

template <typename T>
CHIP_ERROR Move(Config::Key oldKey, Config::Key newKey) {
    if(!Config::ConfigValueExists(oldKey)) return Error::kNone;
    T value = 0;
    CHIP_TRY(Config::ReadConfigValue(oldKey, value));
    CHIP_TRY(Config::WriteConfigValue(newKey, value));
    return Config::ClearConfigValue(oldKey);
}

} // namespace

MigrationManager& MigrationManager::GetMigrationInstance() {
    static constinit MigrationManager sInstance;
    return sInstance;
}

void MigrationManager::applyMigrations() {
    uint32_t completed = 0;
    std::ignore = Config::ReadConfigValue(Config::kConfigKey_MigrationCounter, completed);

    for(const Migration& migration : kMigrations) {
        if(migration.group <= completed) continue;
        std::ignore = migration.run();
        // Each group is counted at once. After a power cut, a second run of the credentials' move
        // would carry off the counters that have taken their place.
        std::ignore =
            Config::WriteConfigValue(Config::kConfigKey_MigrationCounter, migration.group);
    }
}

CHIP_ERROR MigrationManager::MigrateUint16(Key oldKey, Key newKey) {
    return Move<uint16_t>(oldKey, newKey);
}

CHIP_ERROR MigrationManager::MigrateUint32(Key oldKey, Key newKey) {
    return Move<uint32_t>(oldKey, newKey);
}

CHIP_ERROR MigrateKvsMap() {
    return PersistedStorage::KeyValueStoreManagerImpl::sInstance.KvsMapMigration();
}

CHIP_ERROR MigrateDacProvider() {
    CHIP_ERROR result = Error::kNone;
    Config::Key oldKey = kOldFirstCredentialKey;
    for(Config::Key key = Config::kConfigKey_Creds_KeyId; key <= Config::kConfigKey_Creds_CD_Size;
        ++key) {
        result = MigrationManager::MigrateUint32(oldKey++, key);
    }
    return result;
}

CHIP_ERROR MigrateCounterConfigs() {
    const CHIP_ERROR boots =
        MigrationManager::MigrateUint32(kOldBootCountKey, Config::kConfigKey_BootCount);
    const CHIP_ERROR hours = MigrationManager::MigrateUint32(
        kOldOperationalHoursKey, Config::kConfigKey_TotalOperationalHours);
    return Failed(boots) ? boots : hours;
}

CHIP_ERROR MigrateHardwareVersion() {
    return MigrationManager::MigrateUint16(kOldHardwareVersionKey,
                                           Config::kConfigKey_HardwareVersion);
}

} // namespace chip::DeviceLayer::Silabs
