#pragma once

#include "platform/matter/core/error.h"

namespace chip::Crypto {

/// Turns the result of an mbedTLS or uECC call into success or, after logging it, `failure`.
CHIP_ERROR FromLibrary(int result, CHIP_ERROR failure = Error::kInternal);

} // namespace chip::Crypto
