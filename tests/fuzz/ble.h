/// The two sides of Bluetooth LE: the host's channel, and the phones.
#pragma once

#include "tests/fuzz/bytes.h"

namespace fuzz {

/// The source, the type, the command and the service, a byte each, then the data.
void send_ble(View bytes);

/// One byte holds the phone in its upper half and the action in its lower: 0 connect, 1 pair,
/// 2 encrypt, 3 disconnect, 4 services, 5 tune, 6 stall, 7 mtu, 8 read, 9 subscribe, a write. Then
/// comes the MTU in two bytes, or one byte that chooses a characteristic and the value to write.
void phone_acts(View bytes);

void expect_ble_status();

} // namespace fuzz
