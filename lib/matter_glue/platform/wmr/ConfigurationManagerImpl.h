#pragma once

#include "lib/matter_glue/platform/wmr/SilabsConfig.h"
#include "platform/matter/device/generic_configuration_manager.h"

namespace chip::DeviceLayer {

/// This device's settings: its software version, its counts of boots and hours, and its reset.
class ConfigurationManagerImpl final
    : public GenericConfigurationManagerImpl<Internal::SilabsConfig> {
public:
    static ConfigurationManagerImpl& GetDefaultInstance();

    /// Also counts the boot.
    CHIP_ERROR Init() override;

    CHIP_ERROR GetSoftwareVersion(uint32_t& version) override;
    CHIP_ERROR GetSoftwareVersionString(MutableCharSpan text) override;
    CHIP_ERROR GetPrimaryWiFiMACAddress(MutableByteSpan&) override { return Error::kNotSupported; }
    CHIP_ERROR GetBootReason(uint32_t& reason) override;
    CHIP_ERROR GetRebootCount(uint32_t& count) override;
    CHIP_ERROR GetTotalOperationalHours(uint32_t& hours) override;
    CHIP_ERROR StoreTotalOperationalHours(uint32_t hours) override;
    CHIP_ERROR ReadPersistedStorageValue(uint32_t key, uint32_t& value) override;
    CHIP_ERROR WritePersistedStorageValue(uint32_t key, uint32_t value) override;
    bool CanFactoryReset() override { return true; }
    CHIP_ERROR InitiateFactoryReset() override;
    void RunConfigUnitTest() override {}

private:
    static CHIP_ERROR IncreaseBootCount();
    static void DoFactoryReset(intptr_t);
};

} // namespace chip::DeviceLayer
