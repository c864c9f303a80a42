#pragma once

#include <utility>

#include "platform/matter/core/span.h"

namespace chip::Platform {

/// Prepares the stack's memory. The stack shares the firmware's heap, which never returns null, so
/// a buffer of its own is refused with kNotSupported.
CHIP_ERROR MemoryInit(void* buffer = nullptr, size_t size = 0);

template <typename T, typename... Arguments>
T* New(Arguments&&... arguments) {
    return new T(std::forward<Arguments>(arguments)...);
}

} // namespace chip::Platform
