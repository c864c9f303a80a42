#pragma once

#include "lib/matter_glue/platform/wmr/SilabsConfig.h"

namespace chip::DeviceLayer::Silabs {

/// Brings what an earlier firmware stored into today's layout.
class MigrationManager {
public:
    using Key = Internal::SilabsConfig::Key;

    static MigrationManager& GetMigrationInstance();

    /// Runs, in order, the migrations that have not run yet. One that fails is not tried again.
    void applyMigrations();

    /// These move a value, if it exists, and clear the old key once the new one is written.
    static CHIP_ERROR MigrateUint16(Key oldKey, Key newKey);
    static CHIP_ERROR MigrateUint32(Key oldKey, Key newKey);
};

CHIP_ERROR MigrateKvsMap();
CHIP_ERROR MigrateDacProvider();
CHIP_ERROR MigrateCounterConfigs();
CHIP_ERROR MigrateHardwareVersion();

} // namespace chip::DeviceLayer::Silabs
