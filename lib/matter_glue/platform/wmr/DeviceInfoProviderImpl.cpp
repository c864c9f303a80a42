/*
 * Keeps user labels in the key-value store and hands out iterators over labels, locales and
 * calendar types. Each label is a small TLV structure under a key made from its endpoint and
 * index. The number of labels is a record of its own, so writing or deleting a label does not
 * change it. Text from an iterator lies in that iterator's buffers and is overwritten by later
 * calls to Next.
 */
#include "lib/matter_glue/platform/wmr/DeviceInfoProviderImpl.h"

#include <array>
#include <tuple>
#include <utility>

#include "platform/matter/core/memory.h"
#include "platform/matter/tlv/reader.h"
#include "platform/matter/tlv/writer.h"

namespace chip::DeviceLayer {
namespace {

using PersistedStorage::KeyValueStoreManager;
using PersistedStorage::StorageKey;

template <typename T>
using Iterator = DeviceInfoProvider::Iterator<T>;

constexpr size_t kMaxLabelLength = 16;
// Sizes the buffer for writing and for reading, so whatever SetUserLabelAt can encode also fits
// when Next loads it.
constexpr size_t kMaxEncodedLabelSize = 42;
constexpr size_t kMaxLocaleLength = 35;
constexpr TLV::Tag kNameTag = 0;
constexpr TLV::Tag kValueTag = 1;

constexpr std::array<CharSpan, 3> locales = {"en-US", "zh-CN", "ru-RU"};

// Endpoint 10 keeps its count under "g/userlbl/a".
StorageKey CountKey(EndpointId endpoint) {
    return StorageKey("g/userlbl/%x", endpoint);
}

// The numbers are hexadecimal: index 17 of endpoint 10 gives "g/userlbl/a/11".
StorageKey LabelKey(EndpointId endpoint, size_t index) {
    return StorageKey("g/userlbl/%x/%lx", endpoint, static_cast<uint32_t>(index));
}

// There are no fixed labels, but callers still get an iterator, one that ends at once.
class FixedLabelIteratorImpl final : public Iterator<Label> {
public:
    size_t Count() override { return 0; }
    bool Next(Label&) override { return false; }
};

class UserLabelIteratorImpl final : public Iterator<Label> {
public:
    // The total is taken once, so a count changed later does not affect a running iterator.
    UserLabelIteratorImpl(KeyValueStoreManager& storage, EndpointId endpoint, size_t total)
        : mStorage(storage), mEndpoint(endpoint), mTotal(total) {}

    size_t Count() override { return mTotal; }

    bool Next(Label& label) override {
        std::array<uint8_t, kMaxEncodedLabelSize> buffer;
        MutableByteSpan encoded(buffer);
        // A missing or oversized record ends the iteration before the total is reached. The index
        // stays where it is, so another call tries the same label again.
        if(mIndex >= mTotal || Failed(mStorage.Get(LabelKey(mEndpoint, mIndex), encoded))) {
            return false;
        }

        const TLV::Element fields = TLV::Element::Parse(encoded);
        // Both texts point into the local `buffer`, which is why Keep copies them before the
        // method returns.
        const std::optional name = fields[kNameTag].String();
        const std::optional value = fields[kValueTag].String();
        if(!fields.Is(TLV::Type::kStruct) || fields.Count() != 2 || !name || !value) return false;

        label = {Keep(*name, mUserLabelNameBuf), Keep(*value, mUserLabelValueBuf)};
        ++mIndex;
        return true;
    }

private:
    using Buffer = std::array<char, kMaxLabelLength + 1>;

    // Cuts the text to 16 characters, so a stored value of 20 comes back as its first 16. The
    // buffer has one more byte, which stays zero and ends the text.
    static CharSpan Keep(CharSpan text, Buffer& buffer) {
        buffer = {};
        return {buffer.data(), text.copy(buffer.data(), kMaxLabelLength)};
    }

    KeyValueStoreManager& mStorage;
    EndpointId mEndpoint;
    size_t mIndex = 0;
    size_t mTotal;
    Buffer mUserLabelNameBuf{};
    Buffer mUserLabelValueBuf{};
};

class SupportedLocalesIteratorImpl final : public Iterator<CharSpan> {
public:
    size_t Count() override { return locales.size(); }

    bool Next(CharSpan& locale) override {
        // A locale too long for the buffer would end the list early, so kMaxLocaleLength has to
        // cover every entry of `locales`.
        if(mIndex >= locales.size() || Failed(CopyText(locales[mIndex], mActiveLocaleBuf))) {
            return false;
        }
        // The span is made from a bare pointer, so its length comes from the terminator.
        locale = mActiveLocaleBuf.data();
        ++mIndex;
        return true;
    }

private:
    size_t mIndex = 0;
    std::array<char, kMaxLocaleLength + 1> mActiveLocaleBuf{};
};

class SupportedCalendarTypesIteratorImpl final : public Iterator<CalendarType> {
public:
    size_t Count() override { return 1; }

    bool Next(CalendarType& type) override {
        // The exchange returns the old flag and sets it: the first call sees false and gives a
        // type, the second sees true and ends.
        if(std::exchange(mDone, true)) return false;
        type = CalendarType::kGregorian;
        return true;
    }

private:
    bool mDone = false;
};

} // namespace

Iterator<Label>* DeviceInfoProviderImpl::IterateFixedLabel(EndpointId) {
    return Platform::New<FixedLabelIteratorImpl>();
}

Iterator<Label>* DeviceInfoProviderImpl::IterateUserLabel(EndpointId endpoint) {
    size_t total = 0;
    // When the count cannot be read, `total` stays zero and the iterator is simply empty.
    std::ignore = GetUserLabelLength(endpoint, total);
    return Platform::New<UserLabelIteratorImpl>(*mStorage, endpoint, total);
}

Iterator<CharSpan>* DeviceInfoProviderImpl::IterateSupportedLocales() {
    return Platform::New<SupportedLocalesIteratorImpl>();
}

Iterator<CalendarType>* DeviceInfoProviderImpl::IterateSupportedCalendarTypes() {
    return Platform::New<SupportedCalendarTypesIteratorImpl>();
}

CHIP_ERROR DeviceInfoProviderImpl::SetUserLabelLength(EndpointId endpoint, size_t length) {
    // Stored at a fixed width of 32 bits, which GetUserLabelLength reads back into a variable of
    // the same type.
    return mStorage->Put(CountKey(endpoint), BytesOf(static_cast<uint32_t>(length)));
}

CHIP_ERROR DeviceInfoProviderImpl::GetUserLabelLength(EndpointId endpoint, size_t& length) {
    uint32_t stored = 0;
    CHIP_TRY(mStorage->GetObject(CountKey(endpoint), stored));
    length = stored;
    return Error::kNone;
}

CHIP_ERROR DeviceInfoProviderImpl::SetUserLabelAt(EndpointId endpoint, size_t index,
                                                  const Label& label) {
    // LabelKey narrows the index to 32 bits. Without this check, where size_t is wider, index
    // 4294967297 would overwrite label 1.
    if(!std::in_range<uint32_t>(index)) return Error::kInvalidArgument;
    std::array<uint8_t, kMaxEncodedLabelSize> buffer;
    TLV::Writer out(buffer);
    out.StartStruct().PutString(kNameTag, label.label).PutString(kValueTag, label.value).End();
    // The writer is asked once, after the whole chain. A label that does not fit is refused before
    // the store is touched.
    if(!out.Ok()) return Error::kBufferTooSmall;
    return mStorage->Put(LabelKey(endpoint, index), out.Encoded());
}

// The labels behind this one keep their indexes. A gap below the count stops an iterator there, so
// the caller has to close it or lower the count.
CHIP_ERROR DeviceInfoProviderImpl::DeleteUserLabelAt(EndpointId endpoint, size_t index) {
    return mStorage->Delete(LabelKey(endpoint, index));
}

// mStorage has to be set on this one instance before labels are read or written. Fixed labels,
// locales and calendar types do not use it.
DeviceInfoProviderImpl* WMR::GetDeviceInfoProvider() {
    static constinit DeviceInfoProviderImpl sInstance;
    return &sInstance;
}

} // namespace chip::DeviceLayer
