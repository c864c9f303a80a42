/// Lets an allocator tell AddressSanitizer which bytes may not be touched. In a build without the
/// sanitizer these do nothing.
#pragma once

#include <cstddef>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(start, size) (static_cast<void>(start), static_cast<void>(size))
#define ASAN_UNPOISON_MEMORY_REGION ASAN_POISON_MEMORY_REGION
#endif

/// For the allocator's own functions, which read and write the poisoned block headers.
#define LIBC_IGNORES_POISON [[gnu::no_sanitize_address]]

namespace libc {

inline void poison(const void* start, size_t size) {
    ASAN_POISON_MEMORY_REGION(start, size);
}

inline void unpoison(const void* start, size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(start, size);
}

} // namespace libc
