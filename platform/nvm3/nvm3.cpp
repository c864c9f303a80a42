#include "platform/nvm3/nvm3.h"

#include <array>
#include <bit>

#include "lib/kova/core/check.h"
#include "platform/nvm3/store.h"
#include "platform/soc/flash.h"
#include "sim/failure.h"
#include "sim/world.h"

struct nvm3_Handle_t {
    nvm3::Store store;
    bool opened = false;
};

namespace {

using nvm3::Kind;
using nvm3::Store;

class DataFlash final : public nvm3::Flash {
    void read(uint32_t offset, std::span<uint8_t> data) override {
        kova_check(soc::flash::read(soc::flash::kDataStart + offset, data));
    }
    void program(uint32_t offset, std::span<const uint8_t> data) override {
        kova_check(soc::flash::program(soc::flash::kDataStart + offset, data));
    }
    void erase_sector(uint32_t offset) override {
        kova_check(soc::flash::erase_sector(soc::flash::kDataStart + offset));
    }
};

constinit DataFlash flash;
constinit nvm3_Handle_t default_handle{
    .store = Store(flash, soc::flash::kDataSize, soc::flash::kSectorSize)};

/// Holds the firmware's lock for one operation, and says whether the operation may go ahead.
class Operation {
public:
    explicit Operation(const char* function) {
        nvm3_lockBegin();
        status_ = static_cast<nvm3_Status_t>(
            sim::call([=] { return sim::take_failure(function).value_or(NVM3_OK); }));
    }

    Operation(const char* function, const nvm3_Handle_t* handle, nvm3_ObjectKey_t key = 0)
        : Operation(function) {
        if(!handle->opened) status_ = NVM3_ERR_NOT_OPENED;
        if(key > NVM3_KEY_MAX) status_ = NVM3_ERR_KEY_INVALID;
    }

    Operation(const Operation&) = delete;
    ~Operation() { nvm3_lockEnd(); }

    bool refused() const { return status_ != NVM3_OK; }
    nvm3_Status_t status() const { return status_; }

private:
    nvm3_Status_t status_;
};

/// Reads from `offset` of the key's value or, without an offset, all of it.
nvm3_Status_t read(const Store& store, nvm3_ObjectKey_t key, Kind kind,
                   std::optional<size_t> offset, void* data, size_t len) {
    const std::optional record = store.find(key);
    if(!record) return NVM3_ERR_KEY_NOT_FOUND;
    if(record->kind != kind) return NVM3_ERR_WRONG_TYPE;
    const bool fits =
        offset ? *offset <= record->size && len <= record->size - *offset : len == record->size;
    if(!fits) return NVM3_ERR_WRONG_SIZE;
    store.read(*record, static_cast<uint32_t>(offset.value_or(0)),
               {static_cast<uint8_t*>(data), len});
    return NVM3_OK;
}

/// A counter is kept as its four bytes, in the chip's order.
nvm3_Status_t put_counter(Store& store, nvm3_ObjectKey_t key, uint32_t value) {
    return store.put(key, Kind::Counter, std::bit_cast<std::array<uint8_t, sizeof(value)>>(value));
}

} // namespace

nvm3_Handle_t* const nvm3_defaultHandle = &default_handle;

nvm3_Status_t nvm3_initDefault() {
    const Operation operation(__func__);
    if(operation.refused()) return operation.status();
    const nvm3_Status_t status = default_handle.store.open();
    default_handle.opened = status == NVM3_OK;
    return status;
}

nvm3_Status_t nvm3_getObjectInfo(nvm3_Handle_t* handle, nvm3_ObjectKey_t key,
                                 nvm3_ObjectType_t* type, size_t* len) {
    const Operation operation(__func__, handle, key);
    if(operation.refused()) return operation.status();
    const std::optional record = handle->store.find(key);
    if(!record) return NVM3_ERR_KEY_NOT_FOUND;
    *type = record->kind == Kind::Counter ? NVM3_OBJECTTYPE_COUNTER : NVM3_OBJECTTYPE_DATA;
    *len = record->size;
    return NVM3_OK;
}

nvm3_Status_t nvm3_readData(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, void* data, size_t len) {
    const Operation operation(__func__, handle, key);
    if(operation.refused()) return operation.status();
    return read(handle->store, key, Kind::Data, std::nullopt, data, len);
}

nvm3_Status_t nvm3_readPartialData(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, void* data,
                                   size_t offset, size_t len) {
    const Operation operation(__func__, handle, key);
    if(operation.refused()) return operation.status();
    return read(handle->store, key, Kind::Data, offset, data, len);
}

nvm3_Status_t nvm3_writeData(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, const void* data,
                             size_t len) {
    const Operation operation(__func__, handle, key);
    if(operation.refused()) return operation.status();
    if(len > NVM3_MAX_OBJECT_SIZE) return NVM3_ERR_WRONG_SIZE;
    return handle->store.put(key, Kind::Data, {static_cast<const uint8_t*>(data), len});
}

nvm3_Status_t nvm3_readCounter(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, uint32_t* value) {
    const Operation operation(__func__, handle, key);
    if(operation.refused()) return operation.status();
    return read(handle->store, key, Kind::Counter, std::nullopt, value, sizeof(*value));
}

nvm3_Status_t nvm3_writeCounter(nvm3_Handle_t* handle, nvm3_ObjectKey_t key, uint32_t value) {
    const Operation operation(__func__, handle, key);
    if(operation.refused()) return operation.status();
    return put_counter(handle->store, key, value);
}

nvm3_Status_t nvm3_incrementCounter(nvm3_Handle_t* handle, nvm3_ObjectKey_t key,
                                    uint32_t* new_value) {
    const Operation operation(__func__, handle, key);
    if(operation.refused()) return operation.status();
    uint32_t value = 0;
    nvm3_Status_t status =
        read(handle->store, key, Kind::Counter, std::nullopt, &value, sizeof(value));
    if(status != NVM3_OK) return status;
    ++value;
    status = put_counter(handle->store, key, value);
    if(status == NVM3_OK && new_value) *new_value = value;
    return status;
}

nvm3_Status_t nvm3_deleteObject(nvm3_Handle_t* handle, nvm3_ObjectKey_t key) {
    const Operation operation(__func__, handle, key);
    if(operation.refused()) return operation.status();
    if(!handle->store.find(key)) return NVM3_ERR_KEY_NOT_FOUND;
    return handle->store.put(key, Kind::Deletion, {});
}

nvm3_Status_t nvm3_eraseAll(nvm3_Handle_t* handle) {
    const Operation operation(__func__, handle);
    if(operation.refused()) return operation.status();
    return handle->store.clear();
}
