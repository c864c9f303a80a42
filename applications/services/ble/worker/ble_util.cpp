#include "applications/services/ble/worker/ble_util.h"

#include "lib/kova/core/log.h"
#include "lib/toolbox_k71/wire.h"
#include "platform/radio/rsi_ble_gatt.h"

namespace {

constexpr char TAG[] = "BleUtil";

/// The start of a characteristic's declaration. Its UUID follows.
struct [[gnu::packed]] Declaration {
    uint8_t properties;
    uint16_t value_handle;
};

/// The radio does not tell an attribute's type, so the search has to know it from its place.
enum class Expected : uint8_t {
    Service,
    Declaration,
    ValueWithCccd,
    LastOfCharacteristic,
};

bool could_be_service(size_t size) {
    return size == 2 || size == 16 || size == 32;
}

} // namespace

std::optional<uint16_t> ble_find_characteristic_value_handle_by_uiid(uint16_t uuid,
                                                                     uint16_t last_handle) {
    Expected expected = Expected::Service;
    RsiBleLocalValue attribute;
    for(uint32_t handle = 1; handle <= last_handle; ++handle) {
        const sl_status_t status =
            rsi_ble_get_local_att_value(static_cast<uint16_t>(handle), &attribute);
        if(status != kSlStatusOk || attribute.handle == 0) continue;
        const std::span value{attribute.data.data(), attribute.size};

        if(expected == Expected::ValueWithCccd) {
            expected = Expected::LastOfCharacteristic;
        } else if(expected == Expected::LastOfCharacteristic) {
            expected = Expected::Service;
        } else if(expected == Expected::Service && could_be_service(value.size())) {
            expected = Expected::Declaration;
        } else if(const std::optional declaration = wire::read_prefix<Declaration>(value)) {
            const uint16_t value_handle = declaration->value_handle;
            if(wire::read<uint16_t>(value.subspan(sizeof(Declaration))) == uuid)
                return value_handle;

            expected = declaration->properties & (kRsiBleNotify | kRsiBleIndicate)
                           ? Expected::ValueWithCccd
                           : Expected::LastOfCharacteristic;
            if(value_handle > handle) handle = value_handle - 1;
        }
    }
    KOVA_LOG_I(TAG, "Exit");
    return std::nullopt;
}
