/// Objects that share one heap block with storage whose size is known only at run time.
#pragma once

#include <cstdlib>
#include <memory>
#include <new>
#include <span>

#include "lib/kova/core/check.h"

namespace kova {

/// Makes a `T` from `size` zeroed bytes that lie behind it, and the other arguments.
template <typename T>
T* new_with_storage(size_t size, auto... arguments) {
    // The storage is aligned like any other block.
    constexpr size_t kAlignment = alignof(std::max_align_t);
    constexpr size_t kOffset = (sizeof(T) + kAlignment - 1) / kAlignment * kAlignment;
    kova_check(size <= SIZE_MAX - kOffset);

    auto* const block = static_cast<std::byte*>(malloc(kOffset + size));
    return new(block) T(std::span{block + kOffset, size}, arguments...);
}

void delete_with_storage(auto* object) {
    std::destroy_at(object);
    free(object);
}

} // namespace kova
