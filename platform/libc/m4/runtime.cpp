// What the language runtime would otherwise bring a great deal of code for.

#include <cstdlib>
#include <new>

#include "platform/libc/allocation.h"

void* operator new(size_t size) {
    return libc_shared_new(size);
}

void* operator new[](size_t size) {
    return libc_shared_new(size);
}

extern "C" {

// The firmware never exits, so static objects are never destroyed.
void* __dso_handle = nullptr;

int __aeabi_atexit(void*, void (*)(void*), void*) {
    return 0;
}

[[noreturn]] void __cxa_pure_virtual() {
    abort();
}
}
