/// Allocation for code that the firmware and the simulated world share. Memory comes from the heap
/// of whoever is running, and goes back to the heap that it came from. C code includes this too.
#pragma once

#include <stddef.h> // NOLINT(modernize-deprecated-headers)

#ifdef __cplusplus
extern "C" {
#endif

/// Zero-filled. Null only for a size of 0.
void* libc_shared_calloc(size_t count, size_t size);
void libc_shared_free(void* block);

/// What `new` does. Never null.
void* libc_shared_new(size_t size);

#ifdef __cplusplus
}
#endif
