/// Advertising, and the lists that decide which phones may answer it.
#pragma once

#include "platform/radio/records/ble.h"
#include "sim/radio/processor.h"

namespace sim::radio::ble {

/// Who a phone is. On the air it shows only its private address, which its key resolves.
struct Identity {
    RsiAddress address;
    RsiKey irk;
    RsiAddress private_address;
};

bool is_advertising();

/// Ends the advertising and returns true, if it lets that phone connect.
bool accept_connection(const Identity& phone);

Status set_advertise_data(std::span<const uint8_t> data);
Status start_advertising(const RsiBleAdvertiseRequest& request);
Status stop_advertising();

Status clear_accept_list();
Status add_to_accept_list(const RsiAddress& address, uint8_t type);

inline constexpr uint8_t kResolvingListSize = 5;

Status clear_resolving_list();
Status add_to_resolving_list(const RsiAddress& address, uint8_t type, const RsiKey& irk);
Status enable_resolution(bool enable);
Status set_privacy_mode(const RsiAddress& address, uint8_t type);

} // namespace sim::radio::ble
