/// The advertising data, of which only the name ever changes. Any thread may call.
#pragma once

#include <string_view>

struct BleAdvertiseContext;

/// The one context, which lives until the power goes. The name starts empty.
BleAdvertiseContext* ble_advertise_alloc();

/// A name of more than 14 bytes becomes its first 11 and "...".
void ble_advertise_set_name(BleAdvertiseContext* context, std::string_view name);

/// Hands the data to the radio.
void ble_advertise_refresh_data(BleAdvertiseContext* context);

void ble_advertise_print_data(BleAdvertiseContext* context);
