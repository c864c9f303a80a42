#pragma once

#include <array>

#include "platform/matter/device/identity.h"

namespace chip::DeviceLayer::WMR {

/// The product's identity from the key store, and the hardware version from the host.
class DeviceInstanceInfoProviderImpl final : public DeviceInstanceInfoProvider {
public:
    CHIP_ERROR GetVendorName(MutableCharSpan text) override;
    CHIP_ERROR GetVendorId(uint16_t& id) override;
    CHIP_ERROR GetProductName(MutableCharSpan text) override;
    CHIP_ERROR GetProductId(uint16_t& id) override;
    CHIP_ERROR GetPartNumber(MutableCharSpan text) override;
    CHIP_ERROR GetProductURL(MutableCharSpan text) override;
    CHIP_ERROR GetProductLabel(MutableCharSpan text) override;
    CHIP_ERROR GetSerialNumber(MutableCharSpan text) override;
    CHIP_ERROR GetManufacturingDate(uint16_t& year, uint8_t& month, uint8_t& day) override;

    /// Both give kIncorrectState until the host has set the version. Its text may be empty.
    CHIP_ERROR GetHardwareVersion(uint16_t& version) override;
    CHIP_ERROR GetHardwareVersionString(MutableCharSpan text) override;

    CHIP_ERROR GetRotatingDeviceIdUniqueId(MutableByteSpan& id) override;

    /// Takes `text` up to its terminator, and reads no more than 19 characters of it.
    CHIP_ERROR SetHardwareVersion(uint16_t version, const char* text);

private:
    uint16_t m_hw_version = 0;
    std::array<char, 20> m_hw_version_str{};
    /// Not the text's being empty, since a host may send a number without one.
    bool m_hw_version_set = false;
};

DeviceInstanceInfoProviderImpl* GetDeviceInstanceInfoProvider();

} // namespace chip::DeviceLayer::WMR
