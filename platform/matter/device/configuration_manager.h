#pragma once

#include "platform/matter/core/span.h"

namespace chip::DeviceLayer {

inline constexpr size_t kCountryCodeLength = 2;
inline constexpr size_t kMaxUniqueIdLength = 32;

/// The node's few numbered settings. They reach the flash at once. A setting that was never stored
/// gives kConfigNotFound, and texts come out with a terminator, for which there must be room.
class ConfigurationManager {
public:
    virtual CHIP_ERROR Init() = 0;

    /// Made at the first start, and made anew after a factory reset.
    virtual CHIP_ERROR GetUniqueId(MutableCharSpan id) = 0;

    virtual CHIP_ERROR GetFailSafeArmed(bool& armed) = 0;
    virtual CHIP_ERROR SetFailSafeArmed(bool armed) = 0;
    virtual CHIP_ERROR GetRegulatoryLocation(uint8_t& location) = 0;
    virtual CHIP_ERROR StoreRegulatoryLocation(uint8_t location) = 0;
    virtual CHIP_ERROR GetCountryCode(MutableCharSpan code) = 0;
    virtual CHIP_ERROR StoreCountryCode(CharSpan code) = 0;

    virtual CHIP_ERROR StoreSerialNumber(CharSpan serialNumber) = 0;
    virtual CHIP_ERROR StoreManufacturingDate(CharSpan date) = 0;
    virtual CHIP_ERROR StoreHardwareVersion(uint16_t version) = 0;

    virtual CHIP_ERROR GetSoftwareVersion(uint32_t& version) = 0;
    virtual CHIP_ERROR GetSoftwareVersionString(MutableCharSpan text) = 0;
    virtual CHIP_ERROR GetPrimaryWiFiMACAddress(MutableByteSpan& address) = 0;

    virtual CHIP_ERROR GetBootReason(uint32_t& reason) = 0;
    virtual CHIP_ERROR GetRebootCount(uint32_t& count) = 0;
    virtual CHIP_ERROR GetTotalOperationalHours(uint32_t& hours) = 0;
    virtual CHIP_ERROR StoreTotalOperationalHours(uint32_t hours) = 0;

    /// Numbered counters, which outlast a factory reset. An absent one gives kValueNotFound.
    virtual CHIP_ERROR ReadPersistedStorageValue(uint32_t key, uint32_t& value) = 0;
    virtual CHIP_ERROR WritePersistedStorageValue(uint32_t key, uint32_t value) = 0;

    virtual bool CanFactoryReset() = 0;

    /// Schedules work that erases the settings and the key-value store. Nothing restarts.
    virtual CHIP_ERROR InitiateFactoryReset() = 0;

    virtual void RunConfigUnitTest() = 0;

protected:
    ~ConfigurationManager() = default;
};

/// The firmware defines it.
ConfigurationManager& ConfigurationMgrImpl();

inline ConfigurationManager& ConfigurationMgr() {
    return ConfigurationMgrImpl();
}

} // namespace chip::DeviceLayer
