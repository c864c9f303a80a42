/*
 * Keeps calibration values for two targets in a state file and records the corrections that are
 * asked for. Values stored by write come back through read, whereas the frequency and EVM
 * corrections are recorded without changing them. These calls need the transmit test mode, but
 * measure_predistortion asks for a finished Wi-Fi test instead, and its success is what a later
 * write with the predistortion flag depends on.
 */
#include "sim/radio/calibration.h"

#include <bit>
#include <cstring>

#include "sim/radio/instruments.h"
#include "sim/radio/wifi_test.h"
#include "sim/state_file.h"

namespace sim::radio::calibration {
namespace {

constexpr size_t kTargetCount = 2;

StateFile file{"calibration.bin", kTargetCount * sizeof(Values), 0};
// Forgotten through the power hook, unlike the values in the file.
bool predistortion_measured = false;

const PowerHook kPowerHook{nullptr, [] { predistortion_measured = false; }};

} // namespace

Status write(uint8_t target, uint32_t flags, const Values& values) {
    if(!mode().transmit_test) return kWrongState;
    // Recorded ahead of the target check, so a bad target is refused but still on record.
    record_action("calibration_write", {{"target", target}, {"flags", flags}});
    if(target >= kTargetCount) return kBadParameter;
    // With this flag the values are ignored and the file stays unchanged. The status just tells
    // whether a measurement has been made.
    if(flags & kPredistortionFlag) return predistortion_measured ? kOk : kWrongState;

    file.write(target * sizeof(Values), std::bit_cast<std::array<uint8_t, sizeof(Values)>>(values));
    return kOk;
}

Status read(uint8_t target, Values& values) {
    if(!mode().transmit_test) return kWrongState;
    if(target >= kTargetCount) return kBadParameter;
    // The target has to be checked first, since it picks the offset: target 1 begins one Values
    // further on. On failure the caller's values stay untouched.
    std::memcpy(&values, &file.contents()[target * sizeof(Values)], sizeof(Values));
    return kOk;
}

Status correct_frequency(int32_t offset_khz) {
    if(!mode().transmit_test) return kWrongState;
    record_action("frequency_offset", {{"khz", offset_khz}});
    return kOk;
}

Status correct_evm(uint8_t index, int8_t offset) {
    if(!mode().transmit_test) return kWrongState;
    record_action("evm_offset", {{"index", index}, {"offset", offset}});
    return index < std::tuple_size_v<EvmOffsets> ? kOk : kBadParameter;
}

Status write_evm(uint8_t target, uint32_t flags, const EvmOffsets& offsets) {
    if(!mode().transmit_test) return kWrongState;
    // These names fix the meaning of each position in the offsets, so their order must match the
    // caller's.
    record_action("evm_write", {{"target", target},
                                {"flags", flags},
                                {"11b", offsets[0]},
                                {"slow", offsets[1]},
                                {"fast", offsets[2]},
                                {"mcs0", offsets[3]},
                                {"mcs7", offsets[4]}});
    return target < kTargetCount ? kOk : kBadParameter;
}

Status measure_predistortion(int8_t power_index) {
    // Empty unless a Wi-Fi test has finished, in which case its channel goes on record.
    const std::optional channel = wifi_test::finished_channel();
    if(!channel) return kWrongState;
    record_action("predistortion", {{"channel", *channel}, {"power", power_index}});
    predistortion_measured = true;
    return kOk;
}

} // namespace sim::radio::calibration
