#pragma once

#include "platform/matter/device/device_info.h"

namespace chip::DeviceLayer {

/// No fixed labels, the user's labels in the key-value store, three locales and one calendar. An
/// iterator ends early at a label that it cannot read.
class DeviceInfoProviderImpl final : public DeviceInfoProvider {
public:
    Iterator<Label>* IterateFixedLabel(EndpointId endpoint) override;
    Iterator<Label>* IterateUserLabel(EndpointId endpoint) override;
    Iterator<CharSpan>* IterateSupportedLocales() override;
    Iterator<CalendarType>* IterateSupportedCalendarTypes() override;
    CHIP_ERROR SetUserLabelLength(EndpointId endpoint, size_t length) override;
    CHIP_ERROR GetUserLabelLength(EndpointId endpoint, size_t& length) override;
    CHIP_ERROR SetUserLabelAt(EndpointId endpoint, size_t index, const Label& label) override;
    CHIP_ERROR DeleteUserLabelAt(EndpointId endpoint, size_t index) override;
};

namespace WMR {

DeviceInfoProviderImpl* GetDeviceInfoProvider();

} // namespace WMR
} // namespace chip::DeviceLayer
