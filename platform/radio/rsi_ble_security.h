/// Pairing, encryption, and the resolving of private addresses.
#pragma once

#include "platform/radio/records/ble.h"
#include "platform/radio/sl_status.h"

inline constexpr uint8_t kRsiBleNoInputNoOutput = 3;
inline constexpr uint8_t kRsiBleNetworkPrivacy = 0;

/// Bits of the reply to a key request.
inline constexpr uint8_t kRsiBleKeyFollows = 0x01;
inline constexpr uint8_t kRsiBleKeyIsSecureConnections = 0x80;

/// Agrees to the pairing that the phone has asked for.
sl_status_t rsi_ble_smp_pair_response(const RsiAddress& peer, uint8_t io_capability, bool mitm);

/// Answers a key request. A refusal has the type zero and no key. A key that is not the phone's
/// ends the connection.
sl_status_t rsi_ble_ltk_req_reply(const RsiAddress& peer, uint8_t reply_type, const RsiKey* key);

/// Replaces the identity resolving key that the radio has drawn at its boot.
sl_status_t rsi_ble_set_local_irk_value(const RsiKey& irk);

/// How many phones the resolving list can hold.
sl_status_t rsi_ble_get_resolving_list_size(uint8_t* size);

/// Adding an identity again replaces its keys. This call and the two below are refused while the
/// device advertises.
sl_status_t rsi_ble_resolvlist(RsiBleResolvlistProcess process, uint8_t identity_type,
                               const RsiAddress& identity, const RsiKey& peer_irk,
                               const RsiKey& local_irk);

/// The device changes its own private address every `timeout_s` seconds.
sl_status_t rsi_ble_set_addr_resolution_enable(bool enable, uint16_t timeout_s);

/// The identity must be in the resolving list.
sl_status_t rsi_ble_set_privacy_mode(uint8_t identity_type, const RsiAddress& identity,
                                     uint8_t mode);
