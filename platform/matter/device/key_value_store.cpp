/*
 * Formats the keys of the store and turns the raw _Get into reads that report their size through
 * the caller's span. GetExactly builds on Get and accepts only a value of the expected size.
 */
#include "platform/matter/device/key_value_store.h"

#include <cstdarg>
#include <cstdio>

#include "lib/kova/core/check.h"

namespace chip::DeviceLayer::PersistedStorage {

StorageKey::StorageKey(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The result is the length the whole text needs, even if it was cut, so 33 characters show up
    // as 33 and fail the check. A negative result turns into a huge size_t and fails too.
    const int length = vsnprintf(mText.data(), mText.size(), format, arguments);
    va_end(arguments);
    // A key that was cut short could name another's value.
    kova_check(static_cast<size_t>(length) <= kMaxKeyLength);
}

CHIP_ERROR KeyValueStoreManager::Get(const char* key, MutableByteSpan& value, size_t offset) {
    size_t size = 0;
    const CHIP_ERROR result = _Get(key, value.data(), value.size(), &size, offset);
    value = value.first(size);
    return result;
}

CHIP_ERROR KeyValueStoreManager::GetExactly(const char* key, MutableByteSpan value) {
    // Taken first, because Get shrinks `value`.
    const size_t expected = value.size();
    const CHIP_ERROR result = Get(key, value);
    // For an object of 4 bytes, a stored value of 5 ends here and one of 3 fails the comparison
    // below.
    if(result == Error::kBufferTooSmall) return Error::kIntegrityCheckFailed;
    CHIP_TRY(result);
    return Require(value.size() == expected, Error::kIntegrityCheckFailed);
}

} // namespace chip::DeviceLayer::PersistedStorage
