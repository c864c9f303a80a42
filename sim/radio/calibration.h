/// The Wi-Fi side's calibration, which is open only in the transmit-test mode. A target is 0 for
/// the e-fuses or 1 for the flash.
#pragma once

#include "sim/radio/processor.h"

namespace sim::radio::calibration {

/// These outlast a power cut, in the state file "calibration.bin". A new chip's are zero.
struct Values {
    std::array<int8_t, 3> gains;
    int8_t crystal;
    int8_t gain_channel_14;
};

/// Turns a write into one of the measured pre-distortion, which leaves the values as they are.
inline constexpr uint32_t kPredistortionFlag = 0x100;

/// For 802.11b, the slow rates, the fast rates, MCS0 and MCS7.
using EvmOffsets = std::array<uint8_t, 5>;

Status write(uint8_t target, uint32_t flags, const Values& values);
Status read(uint8_t target, Values& values);

Status correct_frequency(int32_t offset_khz);
Status correct_evm(uint8_t index, int8_t offset);
Status write_evm(uint8_t target, uint32_t flags, const EvmOffsets& offsets);

/// Needs a transmission that has been stopped.
Status measure_predistortion(int8_t power_index);

} // namespace sim::radio::calibration
