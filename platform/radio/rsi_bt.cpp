#include "platform/radio/rsi_bt.h"

#include <algorithm>

#include "platform/radio/driver.h"

sl_status_t rsi_bt_get_local_device_address(uint8_t* address) {
    if(!address) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        if(!sim::radio::mode().bluetooth) return sim::radio::kWrongState;
        std::ranges::reverse_copy(sim::radio::kBluetoothAddress, address);
        return kSlStatusOk;
    });
}
