#include "platform/mbedtls/sl_mbedtls.h"

#include <mbedtls/threading.h>

#include "lib/kova/core/mutex.h"

namespace {

void create(mbedtls_threading_mutex_t* lock) {
    lock->mutex = kova_mutex_alloc(KovaMutexTypeNormal);
}

void destroy(mbedtls_threading_mutex_t* lock) {
    kova_mutex_free(lock->mutex);
}

int acquire(mbedtls_threading_mutex_t* lock) {
    if(kova_mutex_acquire(lock->mutex, KovaWaitForever) != KovaStatusOk) {
        assertEFM(__FILE_NAME__, __LINE__);
    }
    return 0;
}

int release(mbedtls_threading_mutex_t* lock) {
    if(kova_mutex_release(lock->mutex) != KovaStatusOk) assertEFM(__FILE_NAME__, __LINE__);
    return 0;
}

} // namespace

void sl_mbedtls_init() {
    mbedtls_threading_set_alt(create, destroy, acquire, release);
}
