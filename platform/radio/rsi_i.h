/// How the Bluetooth calls reach the radio processor.
#pragma once

#include "platform/radio/driver.h"
#include "sim/radio/ble/connection.h"

namespace radio {

/// A `command` that needs a boot with Bluetooth switched on.
template <typename Work>
sl_status_t bluetooth_command(const char* function, const Work& work) {
    return command(function, [&]() -> sl_status_t {
        return sim::radio::mode().bluetooth ? work() : sim::radio::kWrongState;
    });
}

/// A `command` that needs `peer` to be connected.
template <typename Work>
sl_status_t peer_command(const char* function, const RsiAddress& peer, const Work& work) {
    return command(function, [&]() -> sl_status_t {
        return sim::radio::ble::peripheral::is_peer(peer) ? work() : sim::radio::kWrongState;
    });
}

} // namespace radio
