/*
 * Answers general questions about the Bluetooth device, such as its address, name and signal
 * strength, and sets its name. Results go into the caller's storage, and null pointers are refused
 * before a command is issued. Device addresses are held in the reverse of their written order,
 * which both address functions allow for.
 */
#include "platform/radio/rsi_bt.h"

#include <algorithm>
#include <string_view>

#include "platform/radio/rsi_i.h"
#include "sim/radio/ble/attributes.h"
#include "sim/world.h"

namespace ble = sim::radio::ble;

RsiAddressText rsi_6byte_dev_address_to_ascii(const RsiAddress& address) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    RsiAddressText text;
    auto next = text.begin();
    // Walks backwards because the last byte is written first: 56 34 12 EF CD AB becomes
    // AB:CD:EF:12:34:56.
    for(auto byte = address.rbegin(); byte != address.rend(); ++byte) {
        *next++ = kDigits[*byte >> 4];
        *next++ = kDigits[*byte & 0xF];
        *next++ = ':';
    }
    // The loop puts a colon after the last byte too, and the terminator takes its place. This
    // needs a text of exactly three characters for each byte.
    text.back() = '\0';
    return text;
}

bool rsi_bt_is_up() {
    return sim::call(sim::radio::mode).bluetooth;
}

sl_status_t rsi_bt_get_local_device_address(uint8_t* address) {
    if(!address) return kSlStatusInvalidParameter;
    return radio::bluetooth_command(__func__, [&] {
        std::ranges::reverse_copy(sim::radio::kBluetoothAddress, address);
        return kSlStatusOk;
    });
}

sl_status_t rsi_bt_set_local_name(const char* name) {
    if(!name) return kSlStatusInvalidParameter;
    const std::string_view text{name};
    // Equality is refused as well, which keeps one place for the terminator.
    if(text.size() >= sizeof(RsiBtLocalName::name)) return kSlStatusInvalidParameter;
    return radio::bluetooth_command(__func__, [&] { return ble::set_device_name(text); });
}

sl_status_t rsi_bt_get_local_name(RsiBtLocalName* name) {
    if(!name) return kSlStatusInvalidParameter;
    return radio::bluetooth_command(__func__, [&] {
        const std::span text = ble::device_name();
        *name = {.name_len = static_cast<uint8_t>(std::min(text.size(), name->name.size() - 1))};
        // The assignment above has zeroed the rest of the array, and the length stops one short of
        // its end, so a zero always follows the name, even one that was cut.
        std::copy_n(text.begin(), name->name_len, name->name.begin());
        return kSlStatusOk;
    });
}

sl_status_t rsi_bt_get_rssi(const RsiAddress& peer, int8_t* rssi_dbm) {
    if(!rssi_dbm) return kSlStatusInvalidParameter;
    return radio::peer_command(__func__, peer, [&] {
        *rssi_dbm = ble::kRssiDbm;
        return kSlStatusOk;
    });
}
