/// NVM3: data objects and counters under 20-bit keys, in the last 40 KB of the flash.
///
/// Every operation is atomic across a power cut, and runs between the two lock hooks. Half of
/// the flash is kept for repacking, so the objects can fill 20 KB, counting 12 bytes more for each.
/// Five Matter fabrics at their limits, the Matter configuration and the BLE bond take about 13 KB.
#pragma once

#include <cstddef>
#include <cstdint>

using nvm3_ObjectKey_t = uint32_t;

enum nvm3_Status_t : uint32_t {
    NVM3_OK,
    NVM3_ERR_NOT_OPENED,
    NVM3_ERR_KEY_INVALID,
    NVM3_ERR_KEY_NOT_FOUND,
    NVM3_ERR_WRONG_TYPE, ///< The key holds a counter where data was asked for, or the reverse.
    NVM3_ERR_WRONG_SIZE, ///< The object is too large, or the range to read does not match it.
    NVM3_ERR_STORAGE_FULL,
    NVM3_ERR_WRITE_FAILED, ///< The flash did not keep what was programmed.
};

enum nvm3_ObjectType_t : uint8_t {
    NVM3_OBJECTTYPE_DATA,
    NVM3_OBJECTTYPE_COUNTER,
};

inline constexpr nvm3_ObjectKey_t NVM3_KEY_MAX = 0xFFFFF;
inline constexpr size_t NVM3_MAX_OBJECT_SIZE = 4092;

struct nvm3_Handle_t;
extern nvm3_Handle_t* const nvm3_defaultHandle;

/// Opens the default instance, and formats its flash if that holds no store.
nvm3_Status_t nvm3_initDefault();

nvm3_Status_t nvm3_getObjectInfo(nvm3_Handle_t* handle, nvm3_ObjectKey_t key,
                                 nvm3_ObjectType_t* type, size_t* len);

/// `len` must be the size of the object.
nvm3_Status_t nvm3_readData(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, void* data, size_t len);
nvm3_Status_t nvm3_readPartialData(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, void* data,
                                   size_t offset, size_t len);
nvm3_Status_t nvm3_writeData(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, const void* data,
                             size_t len);

nvm3_Status_t nvm3_readCounter(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, uint32_t* value);
nvm3_Status_t nvm3_writeCounter(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, uint32_t value);

/// `new_value` may be null.
nvm3_Status_t nvm3_incrementCounter(nvm3_Handle_t* handle, nvm3_ObjectKey_t key,
                                    uint32_t* new_value);

nvm3_Status_t nvm3_deleteObject(nvm3_Handle_t* handle, nvm3_ObjectKey_t key);
nvm3_Status_t nvm3_eraseAll(nvm3_Handle_t* handle);

/// Hooks that the firmware defines, to keep the operations of its threads apart.
void nvm3_lockBegin();
void nvm3_lockEnd();
