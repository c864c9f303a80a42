#pragma once

#include <cstdint>

#include "platform/matter/core/error.h"
#include "platform/matter/credentials/fabric_table.h"
#include "platform/matter/device/key_value_store.h"
#include "platform/matter/server/commissioning_window_manager.h"

namespace chip {

/// What the server is started with.
struct CommonCaseDeviceServerInitParams {
    /// Fills in the storage, with the platform's key-value store.
    CHIP_ERROR InitializeStaticResourcesBeforeServerInit();

    uint16_t operationalServicePort = 5540;
    DeviceLayer::PersistedStorage::KeyValueStoreManager* persistentStorageDelegate = nullptr;
};

/// Assembles the node from its layers. Only ScheduleFactoryReset may be called without the stack
/// lock.
class Server {
public:
    static Server& GetInstance();

    /// Loads what is stored and starts to serve. The providers must have been installed.
    CHIP_ERROR Init(const CommonCaseDeviceServerInitParams& params);

    /// Has the event loop delete every fabric and then erase the stored configuration.
    void ScheduleFactoryReset();

    FabricTable& GetFabricTable() { return Fabrics(); }
    CommissioningWindowManager& GetCommissioningWindowManager() { return CommissioningWindow(); }
    DeviceLayer::PersistedStorage::KeyValueStoreManager& GetPersistentStorage() {
        return *mStorage;
    }

private:
    DeviceLayer::PersistedStorage::KeyValueStoreManager* mStorage = nullptr;
};

} // namespace chip
