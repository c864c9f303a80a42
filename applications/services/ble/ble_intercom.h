/// The messages of the link's BLE channel.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "applications/services/intercom/intercom.h"

enum BleIntercomFrameSource : uint8_t {
    BleIntercomFrameSourceUnknown,
    BleIntercomFrameSourceSystem,
    BleIntercomFrameSourceService,
};

enum BleIntercomFrameType : uint8_t {
    BleIntercomFrameTypeUnknown,
    BleIntercomFrameTypeRequest,
    BleIntercomFrameTypeResponse,
};

enum BleSystemCommand : uint8_t {
    BleCommandUnknown,
    BleCommandInit,
    BleCommandEnable,
    BleCommandDisable,
    BleCommandGetStatus,
    BleCommandSetStatus,
    BleCommandForgetPairing,
    BleCommandSetDeviceName,
    BleCommandCount,
};

enum BleServiceCommandEnum : uint8_t {
    BleServiceCommandUnknown,
    BleServiceCommandInit,
    BleServiceCommandRun,
    BleServiceCommandUpdate,
    BleServiceCommandCount,
};

/// A `BleSystemCommand` or a `BleServiceCommandEnum`, as the frame's source says.
using BleCommandCode = uint8_t;

enum BleServiceIndex : uint16_t {
    BleServiceIndexDeviceInfo,
    BleServiceIndexBattery,
    BleServiceIndexNordicUart,
    BleServiceIndexHm10Uart,
    BleServiceIndexDeviceEvents,
};
inline constexpr size_t kBleServiceCount = BleServiceIndexDeviceEvents + 1;

struct BleIntercomFrameHeader {
    BleIntercomFrameSource source;
    BleIntercomFrameType frame_type;
    BleCommandCode command;
    uint8_t pad_after_command;
    BleServiceIndex service_index;
    uint8_t result; ///< 1 for success.
    uint8_t pad_after_result;
    uint32_t data_size;
};
static_assert(sizeof(BleIntercomFrameHeader) == 12);

/// A message from the host is shorter than this, header included.
inline constexpr size_t kBleFrameLimit = 500;

struct BleIntercomFrameGeneric {
    BleIntercomFrameHeader header;
    std::array<uint8_t, kBleFrameLimit> data;

    /// Sets the data and its size.
    void assign(std::span<const uint8_t> bytes);
};
static_assert(sizeof(BleIntercomFrameGeneric) == 512);

enum BleServiceState : uint8_t {
    BleServiceStateReset,
    BleServiceStateInitialization, ///< Reserved.
    BleServiceStateReady,
    BleServiceStateAdvertising,
    BleServiceStateConnected,
    BleServiceStateError, ///< Reserved.
    BleServiceStateCount,
};

enum BlePairingState : uint8_t {
    BlePairingStateUnkown,
    BlePairingStateNotPaired,
    BlePairingStatePaired,
    BlePairingStateCount,
};

struct BleStatus {
    BleServiceState state;
    BlePairingState pairing;
    std::array<char, 18> remote_device_address; ///< Text, padded with NULs.
};
static_assert(sizeof(BleStatus) == 20);

/// A message from the host, as the receive callback has read it: below the limit, with a header.
struct BleIntercomFrameReceived {
    BleIntercomFrameHeader header;
    /// What follows the header, or nothing if the header promises more than has come.
    std::optional<std::span<const uint8_t>> data;
};

/// The message, or nothing unless it holds a whole header and is below `kBleFrameLimit`.
std::optional<BleIntercomFrameReceived> ble_intercom_frame_read(std::span<const uint8_t> message);

/// Sends the header and its data, and waits until the link has taken them.
void ble_intercom_send(IntercomChannel* channel, const BleIntercomFrameGeneric& frame);
