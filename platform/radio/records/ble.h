/// The records in which the radio processor and its driver talk about Bluetooth LE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// A device address, least significant byte first.
using RsiAddress = std::array<uint8_t, 6>;
using RsiKey = std::array<uint8_t, 16>;
/// With a diversifier, the number by which a phone names the long-term key that it wants.
using RsiKeyRandom = std::array<uint8_t, 8>;

inline constexpr size_t kRsiBleMaxAdvertiseData = 31;
inline constexpr size_t kRsiBleMaxValueSize = 240;

/// Every connection starts with the default MTU. A value gets what the header leaves of it.
inline constexpr uint16_t kRsiBleDefaultMtu = 23;
inline constexpr uint16_t kRsiBleMaxMtu = 240;
inline constexpr uint16_t kRsiBleAttHeaderSize = 3;

/// The controller's answer to a command that it cannot carry out at present.
inline constexpr uint32_t kRsiBleCommandDisallowed = 0x4E0C;

enum RsiBleAddressType : uint8_t {
    kRsiBlePublicAddress = 0,
    kRsiBleRandomAddress = 1,
    /// For the device's own address: a private one, made with a key of the resolving list.
    kRsiBleResolvableAddress = 3,
};

enum RsiBleAdvertiseFilter : uint8_t {
    kRsiBleAcceptAnyone = 0,
    kRsiBleAcceptListOnly = 3,
};

/// The defaults start connectable, undirected advertising that is open to anyone.
struct RsiBleAdvertiseRequest {
    uint8_t status = 1;
    uint8_t type = 0x80;
    RsiBleAdvertiseFilter filter = kRsiBleAcceptAnyone;
    uint8_t direct_address_type = 0;
    RsiAddress direct_address = {};
    /// In units of 0.625 ms.
    uint16_t interval_min = 0x100;
    uint16_t interval_max = 0x200;
    RsiBleAddressType own_address_type = kRsiBlePublicAddress;
    uint8_t channel_map = 7;
};
static_assert(sizeof(RsiBleAdvertiseRequest) == 16);

/// Bits of the device's state.
enum RsiBleDeviceState : uint8_t {
    kRsiBleStateAdvertising = 1 << 0,
    kRsiBleStateConnected = 1 << 1,
};

enum RsiBleResolvlistProcess : uint8_t {
    kRsiBleResolvlistAdd = 1,
    kRsiBleResolvlistClear = 3,
};

/// A 128-bit UUID, written b0 to b15, in the radio's order: b0 to b3, b4 b5 and b6 b7 are
/// big-endian numbers, and `data4` is b9 b8 b11 b10 b15 b14 b13 b12.
struct RsiUuid128 {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    std::array<uint8_t, 8> data4;
};

struct RsiUuid {
    uint8_t size; ///< 2 or 16.
    union {
        uint16_t value16;
        RsiUuid128 value128;
    };
};

inline constexpr uint16_t kRsiBleDeclarationUuid = 0x2803;
inline constexpr uint16_t kRsiBleCccdUuid = 0x2902;

enum RsiBleProperty : uint8_t {
    kRsiBleRead = 0x02,
    kRsiBleWrite = 0x08,
    kRsiBleNotify = 0x10,
    kRsiBleIndicate = 0x20,
};

/// What a phone's link must have before the radio lets it read, write or subscribe to an attribute.
enum RsiBleSecurity : uint8_t {
    kRsiBleSecurityNone = 0,
    kRsiBleSecurityEncryption = 1,
};

/// The ATT error with which the radio refuses a phone that has to encrypt its link first.
inline constexpr uint8_t kRsiBleInsufficientEncryption = 0x0F;

/// Bits of a client characteristic configuration.
enum RsiBleSubscription : uint8_t {
    kRsiBleNotificationsOn = 0x01,
    kRsiBleIndicationsOn = 0x02,
};

/// The value with which a characteristic's declaration is added. A 16-bit UUID leaves it 6 bytes
/// long. It reads back as it is on the air: without the pad, and with the UUID little-endian.
struct RsiBleDeclaration {
    uint8_t properties;
    uint8_t pad;
    uint16_t value_handle;
    std::array<uint8_t, 16> uuid; ///< The bytes of `RsiUuid::value16` or `RsiUuid::value128`.
};
static_assert(sizeof(RsiBleDeclaration) == 20);

/// The record of an event that says only whom it is about.
struct RsiBlePeerEvent {
    RsiAddress address;
};

struct RsiBleAdvertisingReport {
    RsiBleAddressType address_type;
    RsiAddress address;
    int8_t rssi_dbm;
    uint8_t data_size;
    std::array<uint8_t, kRsiBleMaxAdvertiseData> data;
};

struct RsiBleConnectionEvent {
    RsiBleAddressType address_type;
    RsiAddress address;
    uint16_t status;
};

struct RsiBleDisconnectionEvent {
    RsiAddress address;
    uint8_t device_type;
};

inline constexpr uint8_t kRsiBlePhy2M = 2;

struct RsiBlePhyEvent {
    RsiAddress address;
    uint8_t tx_phy;
    uint8_t rx_phy;
};

struct RsiBleDataLengthEvent {
    RsiAddress address;
    uint16_t max_tx_octets;
    uint16_t max_tx_time;
    uint16_t max_rx_octets;
    uint16_t max_rx_time;
};

struct RsiBleConnectionUpdateEvent {
    RsiAddress address;
    uint16_t interval; ///< In units of 1.25 ms.
    uint16_t latency;
    uint16_t timeout; ///< In units of 10 ms.
};

/// In byte 0 and in byte 1 of the features.
inline constexpr uint8_t kRsiBleFeatureDataLength = 0x20;
inline constexpr uint8_t kRsiBleFeaturePhy2M = 0x01;

struct RsiBleFeaturesEvent {
    RsiAddress address;
    std::array<uint8_t, 8> features;
};

enum RsiBlePacketType : uint8_t {
    kRsiBleWriteCommand = 1,
    kRsiBleWriteRequest = 2,
    kRsiBleNotification = 3,
    kRsiBleIndication = 4,
};

struct [[gnu::packed]] RsiBleWriteEvent {
    RsiAddress address;
    uint8_t reserved;
    RsiBlePacketType pkt_type;
    uint16_t handle;
    uint8_t length; ///< From 0 to `kRsiBleMaxValueSize`.
    std::array<uint8_t, kRsiBleMaxValueSize> value;
};
static_assert(sizeof(RsiBleWriteEvent) == 251);

struct RsiBleMtuEvent {
    RsiAddress address;
    uint16_t mtu_size; ///< What both sides have agreed on.
};

struct RsiBleAttributeErrorEvent {
    RsiAddress address;
    uint16_t handle;
    uint16_t error;
};

struct RsiBleLtkRequestEvent {
    RsiAddress dev_addr;
    uint16_t localediv;
    RsiKeyRandom localrand;
    uint8_t dev_addr_type;
};
static_assert(sizeof(RsiBleLtkRequestEvent) == 18);

/// The link has been encrypted. In a pairing, the key is the new one that the device hands out.
struct RsiBleEncryptionEvent {
    RsiAddress dev_addr;
    uint8_t enabled;
    uint8_t sc_enable;
    uint16_t localediv;
    RsiKeyRandom localrand;
    RsiKey localltk;
    uint8_t dev_addr_type;
    uint8_t pad;
};
static_assert(sizeof(RsiBleEncryptionEvent) == 36);

/// The last step of a pairing: both sides have handed out their keys.
struct RsiBleSecurityKeysEvent {
    RsiAddress dev_addr;
    RsiKey local_irk;
    RsiKey remote_irk;
    uint16_t remote_ediv;
    std::array<uint8_t, 16> remote_rand;
    RsiKey remote_ltk;
    uint8_t Identity_addr_type;
    RsiAddress Identity_addr;
    uint8_t dev_addr_type;
};
static_assert(sizeof(RsiBleSecurityKeysEvent) == 80);

/// The low half of an event's code. The high half is its status.
enum class RsiBleEvent : uint16_t {
    AdvertisingReport,
    DirectedAdvertisingReport,
    Connection,
    Disconnection,
    PhyUpdate,
    DataLength,
    ConnectionUpdate,
    ConnectionParametersRequest,
    RemoteFeatures,
    SmpRequest,
    SmpResponse,
    SmpClientResponse,
    SmpPasskey,
    SmpMethod,
    SmpFailed,
    EncryptionStarted,
    LtkRequest,
    SecurityKeys,
    CharacteristicsResponse,
    DescriptorsResponse,
    Write,
    PrepareWrite,
    ExecuteWrite,
    Mtu,
    AttributeError,
    IndicationConfirmation,
};
