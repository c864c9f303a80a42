#include "lib/matter_glue/platform/wmr/SilabsConfig.h"

#include <algorithm>
#include <cstring>

#include "applications/services/nvm/nvm.h"
#include "lib/kova/core/record.h"

namespace chip::DeviceLayer::Internal {
namespace {

// The keys below this one belong to nobody in particular, and may be used too.
constexpr SilabsConfig::Key kFirstReservedKey = 0x10000;

CHIP_ERROR FromNvm(bool succeeded) {
    return Require(succeeded, Error::kInternal);
}

} // namespace

CHIP_ERROR SilabsConfig::Init() {
    mNvmInstance = static_cast<Nvm*>(kova_record_open(RECORD_NVM));
    return Error::kNone;
}

CHIP_ERROR SilabsConfig::Find(Key key, size_t& length) {
    return Require(ValidConfigKey(key) && ConfigValueExists(key, length), Error::kConfigNotFound);
}

CHIP_ERROR SilabsConfig::ReadExactly(Key key, MutableByteSpan value) {
    size_t stored = 0;
    CHIP_TRY(Find(key, stored));
    if(stored != value.size()) return Error::kInvalidArgument;
    return FromNvm(nvm_read(mNvmInstance, key, value.data(), stored));
}

CHIP_ERROR SilabsConfig::ReadConfigValueStr(Key key, char* buffer, size_t size, size_t& length) {
    length = 0;
    size_t stored = 0;
    CHIP_TRY(Find(key, stored));
    if(stored == 0) return Error::kInvalidStringLength;

    // One byte may be one character, or the zero that stands for the empty text.
    char only = 0;
    if(stored == 1) CHIP_TRY(FromNvm(nvm_read(mNvmInstance, key, &only, 1)));
    const size_t characters = stored == 1 && only == 0 ? 0 : stored;

    if(buffer != nullptr) {
        if(stored >= size) return Error::kBufferTooSmall;
        CHIP_TRY(FromNvm(nvm_read(mNvmInstance, key, buffer, stored)));
        buffer[characters] = '\0';
    }
    length = characters;
    return Error::kNone;
}

CHIP_ERROR SilabsConfig::WriteConfigValueStr(Key key, const char* text, size_t length) {
    if(!ValidConfigKey(key)) return Error::kConfigNotFound;
    if(text == nullptr) return Error::kNone;
    if(length == 0) length = std::max<size_t>(std::strlen(text), 1);
    return FromNvm(nvm_write(mNvmInstance, key, text, length));
}

CHIP_ERROR SilabsConfig::ReadConfigValueBin(Key key, uint8_t* buffer, size_t size, size_t& length,
                                            size_t offset) {
    length = 0;
    size_t stored = 0;
    CHIP_TRY(Find(key, stored));
    if(buffer == nullptr) return Error::kNone;
    if(offset > stored) return Error::kInvalidArgument;

    const size_t available = stored - offset;
    const size_t count = std::min(available, size);
    if(count > 0) CHIP_TRY(FromNvm(nvm_read_partial(mNvmInstance, key, buffer, offset, count)));
    length = count;
    return Require(count == available, Error::kBufferTooSmall);
}

CHIP_ERROR SilabsConfig::WriteConfigValueBin(Key key, const uint8_t* data, size_t length) {
    if(!ValidConfigKey(key)) return Error::kConfigNotFound;
    if(data == nullptr && length > 0) return Error::kInvalidArgument;
    // The storage wrapper wants a buffer even for no bytes.
    const uint8_t nothing = 0;
    return FromNvm(nvm_write(mNvmInstance, key, data != nullptr ? data : &nothing, length));
}

CHIP_ERROR SilabsConfig::ReadConfigValueCounter(uint8_t index, uint32_t& value) {
    const Key key = kMinConfigKey_MatterCounter + index;
    size_t stored = 0;
    CHIP_TRY(Find(key, stored));
    return FromNvm(nvm_read_counter(mNvmInstance, key, &value));
}

CHIP_ERROR SilabsConfig::WriteConfigValueCounter(uint8_t index, uint32_t value) {
    return FromNvm(nvm_write_counter(mNvmInstance, kMinConfigKey_MatterCounter + index, value));
}

CHIP_ERROR SilabsConfig::ClearConfigValue(Key key) {
    return FromNvm(!ConfigValueExists(key) || nvm_delete(mNvmInstance, key));
}

bool SilabsConfig::ConfigValueExists(Key key) {
    return nvm_exists(mNvmInstance, key, nullptr);
}

bool SilabsConfig::ConfigValueExists(Key key, size_t& length) {
    return nvm_exists(mNvmInstance, key, &length);
}

CHIP_ERROR SilabsConfig::FactoryResetConfig() {
    for(Key key = kMinConfigKey_MatterConfig; key <= kMaxConfigKey_MatterConfig; ++key) {
        CHIP_TRY(ClearConfigValue(key));
    }
    return Error::kNone;
}

bool SilabsConfig::ValidConfigKey(Key key) {
    return key < kFirstReservedKey ||
           (key >= kMinConfigKey_MatterFactory && key <= kMaxConfigKey_MatterKvs);
}

} // namespace chip::DeviceLayer::Internal
