/// The messages of the shell's channel: a status byte, and then as many bytes as it says.
#pragma once

#include <cstddef>
#include <cstdint>

enum CliIntercomMessageType : uint8_t {
    CliIntercomMessageTypeSpawn,
    CliIntercomMessageTypeDisconnect,
    CliIntercomMessageTypeData,
};

inline constexpr unsigned kCliIntercomLengthBits = 6;
inline constexpr size_t kCliIntercomMaxPayload = (1 << kCliIntercomLengthBits) - 1;

struct CliIntercomStatus {
    CliIntercomMessageType type;
    size_t length;
};

constexpr uint8_t cli_intercom_construct_status(CliIntercomMessageType type, size_t length) {
    return static_cast<uint8_t>(type << kCliIntercomLengthBits | length);
}

constexpr CliIntercomStatus cli_intercom_parse_status(uint8_t status) {
    return {static_cast<CliIntercomMessageType>(status >> kCliIntercomLengthBits),
            status & kCliIntercomMaxPayload};
}
