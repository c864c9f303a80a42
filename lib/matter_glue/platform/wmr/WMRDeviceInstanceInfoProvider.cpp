#include "lib/matter_glue/platform/wmr/WMRDeviceInstanceInfoProvider.h"

#include <cstring>

#include "lib/matter_glue/platform/wmr/CryptoStorage.h"

namespace chip::DeviceLayer::WMR {
namespace {

constexpr KovaHalCryptoKeyType kDeviceInfo = KovaHalCryptoKeyTypeMatterDeviceInfo;

enum RecordId : uint32_t {
    kVendorId,
    kProductId,
    kVendorName,
    kProductName,
    kPartNumber,
    kProductURL,
    kProductLabel,
    kSerialNumber,
    kManufacturingDate,
};

struct StoredDate {
    uint16_t year;
    uint8_t month;
    uint8_t day;
};
static_assert(sizeof(StoredDate) == 4);

} // namespace

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetVendorId(uint16_t& id) {
    return LoadCryptoStorageValue(kDeviceInfo, kVendorId, id);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetProductId(uint16_t& id) {
    return LoadCryptoStorageValue(kDeviceInfo, kProductId, id);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetVendorName(MutableCharSpan text) {
    return LoadCryptoStorageText(kDeviceInfo, kVendorName, text);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetProductName(MutableCharSpan text) {
    return LoadCryptoStorageText(kDeviceInfo, kProductName, text);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetPartNumber(MutableCharSpan text) {
    return LoadCryptoStorageText(kDeviceInfo, kPartNumber, text);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetProductURL(MutableCharSpan text) {
    return LoadCryptoStorageText(kDeviceInfo, kProductURL, text);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetProductLabel(MutableCharSpan text) {
    return LoadCryptoStorageText(kDeviceInfo, kProductLabel, text);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetSerialNumber(MutableCharSpan text) {
    return LoadCryptoStorageText(kDeviceInfo, kSerialNumber, text);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetManufacturingDate(uint16_t& year, uint8_t& month,
                                                                uint8_t& day) {
    StoredDate date{};
    CHIP_TRY(LoadCryptoStorageValue(kDeviceInfo, kManufacturingDate, date));
    year = date.year;
    month = date.month;
    day = date.day;
    return Error::kNone;
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetHardwareVersion(uint16_t& version) {
    if(!m_hw_version_set) return Error::kIncorrectState;
    version = m_hw_version;
    return Error::kNone;
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetHardwareVersionString(MutableCharSpan text) {
    if(!m_hw_version_set) return Error::kIncorrectState;
    return CopyText(m_hw_version_str.data(), text);
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::GetRotatingDeviceIdUniqueId(MutableByteSpan& id) {
    id = {};
    return Error::kNone;
}

CHIP_ERROR DeviceInstanceInfoProviderImpl::SetHardwareVersion(uint16_t version, const char* text) {
    m_hw_version = version;
    std::strncpy(m_hw_version_str.data(), text, m_hw_version_str.size() - 1);
    m_hw_version_set = true;
    return Error::kNone;
}

DeviceInstanceInfoProviderImpl* GetDeviceInstanceInfoProvider() {
    static constinit DeviceInstanceInfoProviderImpl sInstance;
    return &sInstance;
}

} // namespace chip::DeviceLayer::WMR
