#pragma once

#include "platform/matter/core/ids.h"
#include "platform/matter/device/key_value_store.h"

namespace chip::DeviceLayer {

struct Label {
    CharSpan label;
    CharSpan value;
};

enum class CalendarType : uint8_t {
    kGregorian = 4,
};

/// The labels of the endpoints, and the locales and calendars that the node knows.
class DeviceInfoProvider {
public:
    /// An item's texts last until the next call. Release ends the iterator's life.
    template <typename T>
    class Iterator {
    public:
        virtual size_t Count() = 0;
        virtual bool Next(T& item) = 0;
        void Release() { delete this; }

    protected:
        virtual ~Iterator() = default;
    };

    /// Says where the user's labels are kept. It comes before any use of them.
    void SetStorageDelegate(PersistedStorage::KeyValueStoreManager* storage) { mStorage = storage; }

    virtual Iterator<Label>* IterateFixedLabel(EndpointId endpoint) = 0;
    virtual Iterator<Label>* IterateUserLabel(EndpointId endpoint) = 0;
    virtual Iterator<CharSpan>* IterateSupportedLocales() = 0;
    virtual Iterator<CalendarType>* IterateSupportedCalendarTypes() = 0;
    virtual CHIP_ERROR SetUserLabelLength(EndpointId endpoint, size_t length) = 0;
    virtual CHIP_ERROR GetUserLabelLength(EndpointId endpoint, size_t& length) = 0;
    virtual CHIP_ERROR SetUserLabelAt(EndpointId endpoint, size_t index, const Label& label) = 0;
    virtual CHIP_ERROR DeleteUserLabelAt(EndpointId endpoint, size_t index) = 0;

protected:
    ~DeviceInfoProvider() = default;

    PersistedStorage::KeyValueStoreManager* mStorage = nullptr;
};

DeviceInfoProvider* GetDeviceInfoProvider();
void SetDeviceInfoProvider(DeviceInfoProvider* provider);

} // namespace chip::DeviceLayer
