/// What the device and the host both know of the Matter node's state.
#pragma once

#include <cstdint>

enum MatterCommissioningStatus : uint8_t {
    /// The host's own initial value. The device never sends it.
    MatterCommissioningStatusNeverStarted,
    MatterCommissioningStatusStarted,
    MatterCommissioningStatusComplete,
    MatterCommissioningStatusFailed,
    MatterCommissioningStatusMAX,
};
