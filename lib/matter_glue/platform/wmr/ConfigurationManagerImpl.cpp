/*
 * Keeps the boot count, the operating hours and other counters in persistent storage, and reports
 * a fixed software version and boot reason. Init runs the generic set-up and then raises the boot
 * count, which GetRebootCount reads back. A factory reset is only scheduled by the caller; the
 * scheduled work clears the configuration and then erases the key-value partition.
 */
#include "lib/matter_glue/platform/wmr/ConfigurationManagerImpl.h"

#include <cstdio>
#include <tuple>

#include "lib/matter_glue/platform/wmr/KeyValueStoreManagerImpl.h"
#include "platform/matter/core/logging.h"
#include "platform/matter/device/platform_manager.h"

namespace chip::DeviceLayer {
namespace {

using Config = Internal::SilabsConfig;

// The number and the string are both made from this constant, so they cannot disagree.
constexpr size_t kSoftwareVersion = 3;
constexpr uint32_t kUnspecifiedBootReason = 0;

/// Reads a count that starts at zero.
CHIP_ERROR ReadCount(Config::Key key, uint32_t& count) {
    // A missing key means that nothing has been counted yet. A key that exists but cannot be read
    // still gives an error, so a damaged count is not restarted silently.
    if(Config::ConfigValueExists(key)) return Config::ReadConfigValue(key, count);
    count = 0;
    return Error::kNone;
}

} // namespace

ConfigurationManagerImpl& ConfigurationManagerImpl::GetDefaultInstance() {
    static constinit ConfigurationManagerImpl sInstance;
    return sInstance;
}

ConfigurationManager& ConfigurationMgrImpl() {
    return ConfigurationManagerImpl::GetDefaultInstance();
}

CHIP_ERROR ConfigurationManagerImpl::Init() {
    CHIP_TRY(GenericConfigurationManagerImpl::Init());
    // A boot that cannot be counted is no reason not to run.
    std::ignore = IncreaseBootCount();
    return Error::kNone;
}

// On the first boot the missing count reads as 0 and 1 is stored; the next boot stores 2. The
// count wraps to 0 after 4294967295.
CHIP_ERROR ConfigurationManagerImpl::IncreaseBootCount() {
    uint32_t count = 0;
    CHIP_TRY(ReadCount(Config::kConfigKey_BootCount, count));
    return Config::WriteConfigValue(Config::kConfigKey_BootCount, uint32_t{count + 1});
}

CHIP_ERROR ConfigurationManagerImpl::GetSoftwareVersion(uint32_t& version) {
    version = kSoftwareVersion;
    return Error::kNone;
}

CHIP_ERROR ConfigurationManagerImpl::GetSoftwareVersionString(MutableCharSpan text) {
    const int length = snprintf(text.data(), text.size(), "%zu", kSoftwareVersion);
    // snprintf returns the length without the terminator, so an equal size is already too small:
    // "3" has length 1 and needs 2 characters. A negative result turns into a huge size and fails
    // as well.
    return Require(static_cast<size_t>(length) < text.size(), Error::kBufferTooSmall);
}

CHIP_ERROR ConfigurationManagerImpl::GetBootReason(uint32_t& reason) {
    reason = kUnspecifiedBootReason;
    return Error::kNone;
}

// Unlike the hours, a missing count is an error here, because Init normally stores one.
CHIP_ERROR ConfigurationManagerImpl::GetRebootCount(uint32_t& count) {
    return Config::ReadConfigValue(Config::kConfigKey_BootCount, count);
}

CHIP_ERROR ConfigurationManagerImpl::GetTotalOperationalHours(uint32_t& hours) {
    return ReadCount(Config::kConfigKey_TotalOperationalHours, hours);
}

CHIP_ERROR ConfigurationManagerImpl::StoreTotalOperationalHours(uint32_t hours) {
    return Config::WriteConfigValue(Config::kConfigKey_TotalOperationalHours, hours);
}

CHIP_ERROR ConfigurationManagerImpl::ReadPersistedStorageValue(uint32_t key, uint32_t& value) {
    return Internal::AsValueError(Config::ReadConfigValueCounter(static_cast<uint8_t>(key), value));
}

CHIP_ERROR ConfigurationManagerImpl::WritePersistedStorageValue(uint32_t key, uint32_t value) {
    return Config::WriteConfigValueCounter(static_cast<uint8_t>(key), value);
}

// Success means that the work was queued, not that anything has been erased.
CHIP_ERROR ConfigurationManagerImpl::InitiateFactoryReset() {
    return PlatformMgr().ScheduleWork(DoFactoryReset);
}

void ConfigurationManagerImpl::DoFactoryReset(intptr_t) {
    LogProgress(LogModule::kDeviceLayer, "Performing factory reset");
    // A failure is logged but does not stop the erasure of the key-value partition below.
    if(const CHIP_ERROR result = Config::FactoryResetConfig(); Failed(result)) {
        LogError(LogModule::kDeviceLayer, "Factory reset failed: %s", ErrorText(result));
    }
    PersistedStorage::KeyValueStoreManagerImpl::sInstance.ErasePartition();
}

} // namespace chip::DeviceLayer
