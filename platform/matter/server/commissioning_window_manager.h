#pragma once

#include <chrono>
#include <cstdint>

#include "platform/matter/core/error.h"

namespace chip {

enum class CommissioningWindowAdvertisement : uint8_t {
    /// Every way in which the node can be found, which is DNS-SD alone.
    kAllSupported = 0,
};

/// The time in which the node accepts a commissioner that knows a passcode.
class CommissioningWindowManager {
public:
    /// Opens the window for the device's own passcode. Fails while a window is open or the
    /// fail-safe is armed.
    CHIP_ERROR OpenBasicCommissioningWindow(std::chrono::seconds timeout,
                                            CommissioningWindowAdvertisement advertisement);
};

CommissioningWindowManager& CommissioningWindow();

} // namespace chip
