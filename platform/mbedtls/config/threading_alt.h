/// The mutex type of mbedTLS, which includes this file by this name.
#pragma once

typedef struct {
    struct KovaMutex* mutex;
} mbedtls_threading_mutex_t;
