/// The radio's one connection, with a phone at one end and the firmware at the other.
#pragma once

#include "sim/clock.h"
#include "sim/radio/ble/advertiser.h"

namespace sim::radio::ble {

/// The time from one packet of a phone to its next.
inline constexpr Duration kConnectionInterval = std::chrono::microseconds{7500};

/// Every phone is equally near.
inline constexpr int8_t kRssiDbm = -52;

struct LongTermKey {
    uint16_t ediv;
    RsiKeyRandom rand;
    RsiKey key;
};

/// A phone, as the radio meets it.
class Central {
public:
    virtual Identity identity() = 0;
    virtual bool has_data_length_extension() const = 0;

    /// A notification or an indication has arrived. Returns whether the phone would confirm it.
    virtual bool on_value(uint16_t handle, std::span<const uint8_t> value) = 0;
    /// A pairing has handed out this key.
    virtual void on_key(const LongTermKey& key) = 0;
    /// The read, the write, the pairing or the encryption that the phone began has ended.
    virtual void on_outcome(bool success) = 0;
    /// The read or the write that the phone began has been refused with this ATT error.
    virtual void on_refusal(uint8_t error) = 0;
    /// The connection has ended, though not at the phone's wish.
    virtual void on_dropped() = 0;

protected:
    ~Central() = default;
};

/// What the connected phone can do. It does one thing at a time, and gives up after 30 seconds.
namespace central {

/// The connected phone, or null.
Central* connected();

bool connect(Central& phone);
void disconnect();
void exchange_mtu(uint16_t mtu);

/// Asks for the 2M PHY, long packets and a short interval.
void tune();

/// Each of these four ends in `on_outcome`, `on_refusal` or `on_dropped`, perhaps before it
/// returns. A read's value comes first, to `on_value`.
void read(uint16_t handle);
void write(uint16_t handle, std::span<const uint8_t> value);
void pair();
void encrypt(const LongTermKey& key);

} // namespace central

/// What the firmware can do. All but `set_value` and `set_local_irk` need a connected phone.
namespace peripheral {

bool is_peer(const RsiAddress& address);

Status disconnect();
Status exchange_mtu(uint16_t mtu);
Status update_parameters(uint16_t interval, uint16_t latency, uint16_t timeout);
Status set_data_length(uint16_t octets, uint16_t time_us);
Status set_phy(uint8_t tx_phy, uint8_t rx_phy);

Status set_value(uint16_t handle, std::span<const uint8_t> value);
/// Tells no phone.
Status store_value(uint16_t handle, std::span<const uint8_t> value);
Status notify(uint16_t handle, std::span<const uint8_t> value);
Status indicate(uint16_t handle, std::span<const uint8_t> value);
/// Zero for success, or else the ATT error.
Status answer_write(uint8_t error);

Status set_local_irk(const RsiKey& irk);
Status answer_pairing();
/// Null refuses.
Status answer_key_request(const RsiKey* key);

} // namespace peripheral
} // namespace sim::radio::ble
