/// The IP stack's kernel objects. Its C sources include this file; lwip_glue.cpp has the functions.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef uint32_t sys_prot_t;

typedef struct {
    struct KovaMutex* mut;
} sys_mutex_t;

/// The stack's headers name this type, but our configuration never creates one.
typedef struct {
    struct KovaSemaphore* sem;
} sys_sem_t;

typedef struct {
    struct KovaMessageQueue* mbx;
} sys_mbox_t;

typedef struct {
    struct ThreadWrapper* thread_handle;
} sys_thread_t;

#define sys_mbox_valid(mbox) ((mbox)->mbx != NULL)
