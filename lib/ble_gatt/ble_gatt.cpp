#include "lib/ble_gatt/ble_gatt.h"

#include <cstddef>
#include <cstring>

#include "lib/toolbox_k71/wire.h"

sl_status_t BleGattBuilder::add(const BleGattCharacteristic& characteristic,
                                BleGattHandles* handles) {
    const RsiUuid& uuid = characteristic.uuid;
    *handles = {.value = static_cast<uint16_t>(last_handle_ + 2)};

    RsiBleDeclaration declaration{characteristic.properties, 0, handles->value};
    std::memcpy(declaration.uuid.data(), &uuid.value128, uuid.size);
    const size_t size = offsetof(RsiBleDeclaration, uuid) + uuid.size;
    sl_status_t status = add_attribute({ble_prepare_uuid(kRsiBleDeclarationUuid), kRsiBleRead, 0,
                                        wire::bytes_of(declaration).first(size)});
    if(status == kSlStatusOk) status = add_attribute(characteristic);
    if(status != kSlStatusOk || !(characteristic.properties & (kRsiBleNotify | kRsiBleIndicate))) {
        return status;
    }

    constexpr uint16_t kNotSubscribed = 0;
    handles->cccd = handles->value + 1;
    return add_attribute({ble_prepare_uuid(kRsiBleCccdUuid), kRsiBleRead | kRsiBleWrite,
                          characteristic.config_bitmap, wire::bytes_of(kNotSubscribed),
                          characteristic.security});
}

sl_status_t BleGattBuilder::add_attribute(const BleGattCharacteristic& attribute) {
    return rsi_ble_add_attribute({service_handler_, ++last_handle_, attribute.uuid,
                                  attribute.properties, attribute.config_bitmap, attribute.value,
                                  attribute.security});
}
