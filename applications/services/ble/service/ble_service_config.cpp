#include "applications/services/ble/service/ble_service_config.h"

#include <algorithm>

namespace {

/// The long form of the UUID 0xFFxx.
constexpr BleUuid128 hm10_uuid(uint8_t low_byte) {
    return {0x00, 0x00, 0xFF, low_byte, 0x00, 0x00, 0x10, 0x00,
            0x80, 0x00, 0x00, 0x80,     0x5F, 0x9B, 0x34, 0xFB};
}

constexpr BleUuid128 device_events_uuid(uint8_t number) {
    return {0xAF, 0x56, 0x9D, number, 0x71, 0x6A, 0x45, 0x2D,
            0xBE, 0x64, 0x66, 0xE4,   0x65, 0x76, 0x6C, 0x29};
}

/// What any phone nearby may read.
constexpr RsiBleSecurity kOpen = kRsiBleSecurityNone;
/// What the host and a phone say to each other: only for a link that a pairing or the bond has
/// encrypted. Other phones are refused in a way that has them pair.
constexpr RsiBleSecurity kEncrypted = kRsiBleSecurityEncryption;

constexpr BleCharacteristicDescriptor kDeviceInfo[] = {
    {0, 0x2A25, kRsiBleRead, 0, kOpen, "Serial Number"},
    {1, 0x2A27, kRsiBleRead, 0, kOpen, "Hardware Revision"},
    {2, 0x2A26, kRsiBleRead, 0, kOpen, "Software Revision"},
};

constexpr BleCharacteristicDescriptor kBattery[] = {
    {0, 0x2A19, kRsiBleRead | kRsiBleNotify, 1, kOpen, "Battery Level"},
    {1, 0x2BED, kRsiBleRead | kRsiBleNotify, 3, kOpen, "Battery Status"},
};

constexpr BleCharacteristicDescriptor kNordicUart[] = {
    {0, ble_nordic_uart_uuid(2), kRsiBleWrite, 237, kEncrypted, "Uart Rx"},
    {1, ble_nordic_uart_uuid(3), kRsiBleRead | kRsiBleIndicate, 237, kEncrypted, "Uart Tx"},
    {2, ble_nordic_uart_uuid(4), kRsiBleRead | kRsiBleWrite, 4, kEncrypted, "Uart Cnt"},
};

constexpr BleCharacteristicDescriptor kHm10Uart[] = {
    {0, hm10_uuid(0xE2), kRsiBleRead | kRsiBleWrite, 100, kEncrypted, "HM10 Rx"},
    {1, hm10_uuid(0xE1), kRsiBleRead | kRsiBleNotify, 100, kEncrypted, "HM10 Tx"},
};

constexpr BleCharacteristicDescriptor kDeviceEvents[] = {
    {0, device_events_uuid(1), kRsiBleRead | kRsiBleIndicate, 4, kEncrypted, "Event Flags"},
};

} // namespace

constexpr std::array<BleServiceDescriptor, kBleServiceCount> service_config = {{
    {BleServiceIndexDeviceInfo, 0x180A, kDeviceInfo, "Device Information"},
    {BleServiceIndexBattery, 0x180F, kBattery, "Battery Service"},
    {BleServiceIndexNordicUart, ble_nordic_uart_uuid(1), kNordicUart, "Nordic UART"},
    {BleServiceIndexHm10Uart, hm10_uuid(0xE0), kHm10Uart, "HM10 UART"},
    {BleServiceIndexDeviceEvents, device_events_uuid(0), kDeviceEvents, "Device Events"},
}};

static_assert(std::ranges::all_of(service_config, [](const BleServiceDescriptor& service) {
    return service.char_descriptors.size() <= kBleMaxCharacteristicsPerService;
}));
