#include "lib/kova/core/check.h"
#include "platform/matter/device/device_info.h"
#include "platform/matter/device/identity.h"

namespace chip {
namespace {

template <typename Provider>
constinit Provider* sProvider = nullptr;

template <typename Provider>
Provider* Installed() {
    kova_check(sProvider<Provider> != nullptr);
    return sProvider<Provider>;
}

} // namespace

namespace DeviceLayer {

CommissionableDataProvider* GetCommissionableDataProvider() {
    return Installed<CommissionableDataProvider>();
}

void SetCommissionableDataProvider(CommissionableDataProvider* provider) {
    sProvider<CommissionableDataProvider> = provider;
}

DeviceInstanceInfoProvider* GetDeviceInstanceInfoProvider() {
    return Installed<DeviceInstanceInfoProvider>();
}

void SetDeviceInstanceInfoProvider(DeviceInstanceInfoProvider* provider) {
    sProvider<DeviceInstanceInfoProvider> = provider;
}

DeviceInfoProvider* GetDeviceInfoProvider() {
    return Installed<DeviceInfoProvider>();
}

void SetDeviceInfoProvider(DeviceInfoProvider* provider) {
    sProvider<DeviceInfoProvider> = provider;
}

} // namespace DeviceLayer

namespace Credentials {

DeviceAttestationCredentialsProvider* GetDeviceAttestationCredentialsProvider() {
    return Installed<DeviceAttestationCredentialsProvider>();
}

void SetDeviceAttestationCredentialsProvider(DeviceAttestationCredentialsProvider* provider) {
    sProvider<DeviceAttestationCredentialsProvider> = provider;
}

} // namespace Credentials
} // namespace chip
