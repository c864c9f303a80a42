#include "lib/matter_glue/platform/wmr/PlatformManagerImpl.h"

#include <tuple>

#include "lib/matter_glue/platform/wmr/KeyValueStoreManagerImpl.h"
#include "lib/matter_glue/platform/wmr/SystemLayerImplKova.h"
#include "platform/matter/crypto/primitives.h"
#include "platform/matter/device/configuration_manager.h"
#include "platform/matter/system/clock.h"
#include "platform/uecc/uecc.h"

namespace chip::DeviceLayer {
namespace {

constexpr uint32_t kHourMs = 3600 * 1000;

constinit KovaMutex* rngMutexHandle = nullptr;

int uECC_RNG_Function(uint8_t* destination, unsigned size) {
    const kova::LockGuard lock(rngMutexHandle);
    return Failed(Crypto::DRBG_get_bytes({destination, size})) ? 0 : static_cast<int>(size);
}

void UpdateOperationalHours(System::Layer* layer, void*) {
    uint32_t hours = 0;
    if(Failed(ConfigurationMgr().GetTotalOperationalHours(hours))) {
        LogError(LogModule::kDeviceLayer, "Failed to get total operational hours of the Node");
    } else {
        std::ignore = ConfigurationMgr().StoreTotalOperationalHours(hours + 1);
    }
    std::ignore = layer->StartTimer(kHourMs, UpdateOperationalHours, nullptr);
}

} // namespace

constinit PlatformManagerImpl PlatformManagerImpl::sInstance;

PlatformManager& PlatformMgr() {
    return PlatformManagerImpl::sInstance;
}

CHIP_ERROR PlatformManagerImpl::HandleTimers() {
    return System::LayerImplKova::sInstance.HandlePlatformTimer();
}

CHIP_ERROR PlatformManagerImpl::_InitChipStack() {
    CHIP_TRY(PersistedStorage::KeyValueStoreManagerImpl::sInstance.Init());
    CHIP_TRY(System::Clock::InitClock_RealTime());

    rngMutexHandle = kova_mutex_alloc(KovaMutexTypeNormal);
    uECC_set_rng(uECC_RNG_Function);

    CHIP_TRY(GenericPlatformManagerImpl_Kova::_InitChipStack());

    const StackLock lock;
    std::ignore = System::SystemLayer().StartTimer(kHourMs, UpdateOperationalHours, nullptr);
    return Error::kNone;
}

} // namespace chip::DeviceLayer
