/*
 * Puts the driver's GATT server calls in front of the simulated attribute table and connection.
 * Calls that build the table, or that read or set a local value, name no phone and use
 * `radio::bluetooth_command`; calls aimed at one phone use `radio::peer_command` with its address.
 * A service has to be added before its attributes, because the handler it returns goes into each
 * of them.
 */
#include "platform/radio/rsi_ble_gatt.h"

#include <algorithm>

#include "platform/radio/rsi_i.h"
#include "sim/radio/ble/attributes.h"

namespace ble = sim::radio::ble;

sl_status_t rsi_ble_add_service(const RsiUuid& uuid, RsiBleService* service) {
    if(!service) return kSlStatusInvalidParameter;
    return radio::bluetooth_command(__func__, [&] {
        // The start handle is written straight into the caller's structure and then serves as the
        // handler too, so a service that starts at handle 10 also has handler 10. After a failure
        // the handler keeps its old value.
        const sl_status_t status = ble::add_service(uuid, &service->start_handle);
        if(status == kSlStatusOk) service->handler = service->start_handle;
        return status;
    });
}

sl_status_t rsi_ble_add_attribute(const RsiBleAttribute& attribute) {
    return radio::bluetooth_command(__func__, [&] {
        // `config_bitmap` is the one field that is not passed on, so its value changes nothing
        // here.
        return ble::add_attribute(attribute.service_handler, attribute.handle, attribute.uuid,
                                  attribute.properties, attribute.security, attribute.value);
    });
}

sl_status_t rsi_ble_get_local_att_value(uint16_t handle, RsiBleLocalValue* value) {
    if(!value) return kSlStatusInvalidParameter;
    return radio::bluetooth_command(__func__, [&] {
        const ble::Attribute* attribute = ble::find_attribute(handle);
        // An unknown handle leaves `value` untouched.
        if(!attribute) return sim::radio::kBadParameter;
        value->handle = handle;
        value->size = static_cast<uint16_t>(attribute->value.size());
        // The copy has no limit of its own. It relies on no stored value being longer than
        // `kRsiBleMaxValueSize`, the size of `data`. Bytes beyond `size` are not cleared, so a
        // reader must stop there.
        std::ranges::copy(attribute->value, value->data.begin());
        return kSlStatusOk;
    });
}

sl_status_t rsi_ble_set_local_att_value(uint16_t handle, std::span<const uint8_t> value) {
    return radio::bluetooth_command(__func__,
                                    [&] { return ble::peripheral::set_value(handle, value); });
}

sl_status_t rsi_ble_set_local_att_value_silently(uint16_t handle, std::span<const uint8_t> value) {
    return radio::bluetooth_command(__func__,
                                    [&] { return ble::peripheral::store_value(handle, value); });
}

sl_status_t rsi_ble_notify(const RsiAddress& peer, uint16_t handle,
                           std::span<const uint8_t> value) {
    return radio::peer_command(__func__, peer,
                               [&] { return ble::peripheral::notify(handle, value); });
}

sl_status_t rsi_ble_indicate_value(const RsiAddress& peer, uint16_t handle,
                                   std::span<const uint8_t> value) {
    // The result does not include the phone's confirmation, which arrives later through the
    // `indication_confirmation` callback.
    return radio::peer_command(__func__, peer,
                               [&] { return ble::peripheral::indicate(handle, value); });
}

sl_status_t rsi_ble_gatt_write_response(const RsiAddress& peer, uint8_t error) {
    return radio::peer_command(__func__, peer,
                               [&] { return ble::peripheral::answer_write(error); });
}

sl_status_t rsi_ble_request_mtu(const RsiAddress& peer, uint16_t mtu) {
    return radio::peer_command(__func__, peer, [&] { return ble::peripheral::exchange_mtu(mtu); });
}

// The simulated radio never runs short of buffers.
sl_status_t rsi_ble_set_wo_resp_notify_buf_info(const RsiAddress& peer, uint8_t mode,
                                                uint8_t count) {
    // The mode and count are checked and then forgotten. The call still goes through
    // `radio::peer_command`, so it has to name a peer like the others.
    if(mode > 1 || count == 0) return kSlStatusInvalidParameter;
    return radio::peer_command(__func__, peer, [] { return kSlStatusOk; });
}
