/*
 * Declares the settings manager that joins the generic implementation to the SilabsConfig store.
 * The public overrides answer for this device, and the private ones let the base class reach the
 * store through virtual calls. Init should run before the counts are read, since it updates the
 * boot count.
 */
#pragma once

#include "lib/matter_glue/platform/wmr/SilabsConfig.h"
#include "platform/matter/device/generic_configuration_manager.h"

namespace chip::DeviceLayer {

/// This device's settings: its software version, its counts of boots and hours, and its reset.
class ConfigurationManagerImpl final
    : public GenericConfigurationManagerImpl<Internal::SilabsConfig> {
public:
    // The same object that ConfigurationMgrImpl returns. It is initialized at compile time, so it
    // can be used during static start-up.
    static ConfigurationManagerImpl& GetDefaultInstance();

    /// Also counts the boot.
    CHIP_ERROR Init() override;

    CHIP_ERROR GetSoftwareVersion(uint32_t& version) override;
    CHIP_ERROR GetSoftwareVersionString(MutableCharSpan text) override;
    // The span is left untouched, so callers must look at the result before using it.
    CHIP_ERROR GetPrimaryWiFiMACAddress(MutableByteSpan&) override { return Error::kNotSupported; }
    CHIP_ERROR GetBootReason(uint32_t& reason) override;
    CHIP_ERROR GetRebootCount(uint32_t& count) override;
    // Gives zero when no hours have been stored yet.
    CHIP_ERROR GetTotalOperationalHours(uint32_t& hours) override;
    CHIP_ERROR StoreTotalOperationalHours(uint32_t hours) override;
    // Only the low eight bits of the key choose the counter, here and in
    // WritePersistedStorageValue, so both reach the same one.
    CHIP_ERROR ReadPersistedStorageValue(uint32_t key, uint32_t& value) override;
    CHIP_ERROR WritePersistedStorageValue(uint32_t key, uint32_t value) override;
    bool CanFactoryReset() override { return true; }
    // Returns before the reset has run.
    CHIP_ERROR InitiateFactoryReset() override;
    void RunConfigUnitTest() override {}

private:
    using Config = Internal::SilabsConfig;

    // Virtual functions cannot be templates, so each value type has its own override, and the type
    // of `value` picks the matching function of the store.
    CHIP_ERROR ReadConfigValue(Key key, bool& value) override {
        return Config::ReadConfigValue(key, value);
    }
    CHIP_ERROR ReadConfigValue(Key key, uint32_t& value) override {
        return Config::ReadConfigValue(key, value);
    }
    CHIP_ERROR ReadConfigValue(Key key, uint64_t& value) override {
        return Config::ReadConfigValue(key, value);
    }
    // `size` is the room in the buffer, and `length` takes the length that was read.
    CHIP_ERROR ReadConfigValueStr(Key key, char* buffer, size_t size, size_t& length) override {
        return Config::ReadConfigValueStr(key, buffer, size, length);
    }
    CHIP_ERROR ReadConfigValueBin(Key key, uint8_t* buffer, size_t size, size_t& length) override {
        return Config::ReadConfigValueBin(key, buffer, size, length);
    }
    CHIP_ERROR WriteConfigValue(Key key, bool value) override {
        return Config::WriteConfigValue(key, value);
    }
    // A plain int converts equally well to bool, uint32_t and uint64_t, which makes the call
    // ambiguous. Callers have to pass the exact type.
    CHIP_ERROR WriteConfigValue(Key key, uint32_t value) override {
        return Config::WriteConfigValue(key, value);
    }
    CHIP_ERROR WriteConfigValue(Key key, uint64_t value) override {
        return Config::WriteConfigValue(key, value);
    }
    // Without a length, the text must end in a terminator; the overload below takes the length
    // instead.
    CHIP_ERROR WriteConfigValueStr(Key key, const char* text) override {
        return Config::WriteConfigValueStr(key, text);
    }
    CHIP_ERROR WriteConfigValueStr(Key key, const char* text, size_t length) override {
        return Config::WriteConfigValueStr(key, text, length);
    }
    CHIP_ERROR WriteConfigValueBin(Key key, const uint8_t* data, size_t length) override {
        return Config::WriteConfigValueBin(key, data, length);
    }

    static CHIP_ERROR IncreaseBootCount();
    // Static, so that it can be passed to ScheduleWork as a plain function. Its argument is not
    // used.
    static void DoFactoryReset(intptr_t);
};

} // namespace chip::DeviceLayer
