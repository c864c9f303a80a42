/// The GATT server. The radio keeps the attributes, answers a phone's reads from them, and passes
/// its writes on. Handles 1 to 9 are its own Generic Access and Generic Attribute services.
#pragma once

#include <span>

#include "platform/radio/records/ble.h"
#include "platform/radio/sl_status.h"

struct RsiBleService {
    uint32_t handler; ///< Names the service when an attribute is added.
    uint16_t start_handle;
};

struct RsiBleAttribute {
    uint32_t service_handler;
    uint16_t handle;
    RsiUuid uuid;
    uint8_t properties;
    uint8_t config_bitmap;
    std::span<const uint8_t> value; ///< At most `kRsiBleMaxValueSize` bytes.
    RsiBleSecurity security = kRsiBleSecurityNone;
};

struct RsiBleLocalValue {
    uint16_t handle;
    uint16_t size;
    std::array<uint8_t, kRsiBleMaxValueSize> data;
};

/// Services and attributes stay until the radio processor is shut down.
sl_status_t rsi_ble_add_service(const RsiUuid& uuid, RsiBleService* service);

/// The attribute must belong to the newest service, and have the next free handle.
sl_status_t rsi_ble_add_attribute(const RsiBleAttribute& attribute);

sl_status_t rsi_ble_get_local_att_value(uint16_t handle, RsiBleLocalValue* value);

/// Each of these three replaces the local value. A phone is sent only as much of it as its MTU
/// allows. This one notifies the phone if it has asked for that.
sl_status_t rsi_ble_set_local_att_value(uint16_t handle, std::span<const uint8_t> value);

/// Replaces the local value, and sends it to no phone.
sl_status_t rsi_ble_set_local_att_value_silently(uint16_t handle, std::span<const uint8_t> value);

/// Refused unless the phone has switched notifications on.
sl_status_t rsi_ble_notify(const RsiAddress& peer, uint16_t handle, std::span<const uint8_t> value);

/// Refused unless the phone has switched indications on, and has confirmed the last one.
sl_status_t rsi_ble_indicate_value(const RsiAddress& peer, uint16_t handle,
                                   std::span<const uint8_t> value);

/// The error for a write whose length the attribute cannot take.
inline constexpr uint8_t kRsiBleInvalidValueLength = 0x0D;

/// Answers the write request that the phone waits on: with success if `error` is zero, or else
/// with that error.
sl_status_t rsi_ble_gatt_write_response(const RsiAddress& peer, uint8_t error);

/// Offers the phone an MTU. The MTU event tells what was agreed.
sl_status_t rsi_ble_request_mtu(const RsiAddress& peer, uint16_t mtu);

/// Sets buffers aside for notifications: `count` small ones (mode 0) or large ones (mode 1).
sl_status_t rsi_ble_set_wo_resp_notify_buf_info(const RsiAddress& peer, uint8_t mode,
                                                uint8_t count);
