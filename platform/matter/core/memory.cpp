/*
 * Accepts only a null pointer together with size zero.
 */
#include "platform/matter/core/memory.h"

namespace chip::Platform {

CHIP_ERROR MemoryInit(void* buffer, size_t size) {
    return Require(buffer == nullptr && size == 0, Error::kNotSupported);
}

} // namespace chip::Platform
