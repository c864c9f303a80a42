#include "applications/services/nvm/nvm.h"

#include "applications/services/wifi/wifi.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/record.h"
#include "platform/nvm3/nvm3.h"

struct Nvm {
    KovaMutex* lock;
};

namespace {

constexpr const char* TAG = "Nvm";

constinit Nvm instance{};

} // namespace

void nvm3_lockBegin() {
    kova_check(kova_mutex_acquire(instance.lock, KovaWaitForever) == KovaStatusOk);
}

void nvm3_lockEnd() {
    kova_check(kova_mutex_release(instance.lock) == KovaStatusOk);
}

bool nvm_exists(Nvm* nvm, uint32_t key, size_t* len) {
    kova_check(nvm);
    nvm3_ObjectType_t type;
    size_t size;
    if(nvm3_getObjectInfo(nvm3_defaultHandle, key, &type, &size) != NVM3_OK) return false;
    if(len) *len = size;
    return true;
}

bool nvm_read(Nvm* nvm, uint32_t key, void* data, size_t len) {
    kova_check(nvm && data);
    return nvm3_readData(nvm3_defaultHandle, key, data, len) == NVM3_OK;
}

bool nvm_read_partial(Nvm* nvm, uint32_t key, void* data, size_t offset, size_t len) {
    kova_check(nvm && data);
    return nvm3_readPartialData(nvm3_defaultHandle, key, data, offset, len) == NVM3_OK;
}

bool nvm_write(Nvm* nvm, uint32_t key, const void* data, size_t len) {
    kova_check(nvm && data);
    return nvm3_writeData(nvm3_defaultHandle, key, data, len) == NVM3_OK;
}

bool nvm_read_counter(Nvm* nvm, uint32_t key, uint32_t* value) {
    kova_check(nvm && value);
    return nvm3_readCounter(nvm3_defaultHandle, key, value) == NVM3_OK;
}

bool nvm_write_counter(Nvm* nvm, uint32_t key, uint32_t value) {
    kova_check(nvm);
    return nvm3_writeCounter(nvm3_defaultHandle, key, value) == NVM3_OK;
}

bool nvm_increment_counter(Nvm* nvm, uint32_t key, uint32_t* value) {
    kova_check(nvm);
    return nvm3_incrementCounter(nvm3_defaultHandle, key, value) == NVM3_OK;
}

bool nvm_delete(Nvm* nvm, uint32_t key) {
    kova_check(nvm);
    return nvm3_deleteObject(nvm3_defaultHandle, key) == NVM3_OK;
}

bool nvm_erase_all(Nvm* nvm) {
    kova_check(nvm);
    return nvm3_eraseAll(nvm3_defaultHandle) == NVM3_OK;
}

void nvm_on_system_start() {
    // The flash is shared with the radio processor, so the store waits for it and never lets go.
    kova_record_open(RECORD_WIFI);

    kova_check(!instance.lock);
    instance.lock = kova_mutex_alloc(KovaMutexTypeNormal);
    kova_check(nvm3_initDefault() == NVM3_OK);

    kova_record_create(RECORD_NVM, &instance);
    KOVA_LOG_I(TAG, "Init OK");
}
