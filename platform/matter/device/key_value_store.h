#pragma once

#include <array>

#include "platform/matter/core/span.h"

namespace chip::DeviceLayer::PersistedStorage {

inline constexpr size_t kMaxKeyLength = 32;

/// A key made from a printf format: `store.Delete(StorageKey("f/%x/n", index))`.
class StorageKey {
public:
    [[gnu::format(printf, 2, 3)]] explicit StorageKey(const char* format, ...);

    operator const char*() const { return mText.data(); }

private:
    std::array<char, kMaxKeyLength + 1> mText;
};

/// All that the stack keeps through a restart: 255 values at most, under text keys. Callers hold
/// the stack lock. What Put has stored and what Delete has removed outlast a power cut at once, and
/// a value is replaced as a whole.
class KeyValueStoreManager {
public:
    /// Shrinks `value` to the bytes read. An absent key gives kValueNotFound. A value that does
    /// not fit gives kBufferTooSmall, with the buffer filled.
    CHIP_ERROR Get(const char* key, MutableByteSpan& value, size_t offset = 0);

    /// A full store gives kStorageFailed.
    CHIP_ERROR Put(const char* key, ByteSpan value) {
        return _Put(key, value.data(), value.size());
    }

    /// An absent key gives kValueNotFound.
    CHIP_ERROR Delete(const char* key) { return _Delete(key); }

    /// Saves the store's bookkeeping now, rather than a while after the last change.
    CHIP_ERROR Flush() { return _Flush(); }

    /// Reads a plain object that was stored as `BytesOf(object)`. A value of another size gives
    /// kIntegrityCheckFailed. Any failure leaves `object` as it was.
    template <typename T>
    CHIP_ERROR GetObject(const char* key, T& object) {
        T stored{};
        CHIP_TRY(GetExactly(key, MutableBytesOf(stored)));
        object = stored;
        return Error::kNone;
    }

    /// Fills `value`. A stored value of another size gives kIntegrityCheckFailed.
    CHIP_ERROR GetExactly(const char* key, MutableByteSpan value);

protected:
    ~KeyValueStoreManager() = default;

    virtual CHIP_ERROR _Get(const char* key, void* value, size_t size, size_t* readSize,
                            size_t offset) = 0;
    virtual CHIP_ERROR _Put(const char* key, const void* value, size_t size) = 0;
    virtual CHIP_ERROR _Delete(const char* key) = 0;
    virtual CHIP_ERROR _Flush() = 0;
};

/// The firmware defines it.
KeyValueStoreManager& KeyValueStoreMgr();

} // namespace chip::DeviceLayer::PersistedStorage
