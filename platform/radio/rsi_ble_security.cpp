/*
 * Carries the application's answers about pairing and keys to the simulated connection, and
 * manages the identities used to resolve private addresses. The two answers go to a given phone
 * and follow its request events; the other calls concern the device itself. Options that the
 * simulation does not offer are turned down before any command is issued.
 */
#include "platform/radio/rsi_ble_security.h"

#include "platform/radio/rsi_i.h"

namespace ble = sim::radio::ble;

sl_status_t rsi_ble_smp_pair_response(const RsiAddress& peer, uint8_t io_capability, bool) {
    // The one capability on offer leaves no way to show or enter a passkey, so the unnamed `mitm`
    // flag has nothing to decide.
    if(io_capability != kRsiBleNoInputNoOutput) return kSlStatusNotSupported;
    return radio::peer_command(__func__, peer, [] { return ble::peripheral::answer_pairing(); });
}

sl_status_t rsi_ble_ltk_req_reply(const RsiAddress& peer, uint8_t reply_type, const RsiKey* key) {
    // The flag and the pointer must agree: 0x81 with a key passes, and so does 0 with null, but
    // 0x01 with null does not. Other bits are not examined. A null key that gets through reaches
    // `answer_key_request` as it is.
    const bool key_follows = reply_type & kRsiBleKeyFollows;
    if(key_follows != (key != nullptr)) return kSlStatusInvalidParameter;
    return radio::peer_command(__func__, peer,
                               [&] { return ble::peripheral::answer_key_request(key); });
}

sl_status_t rsi_ble_set_local_irk_value(const RsiKey& irk) {
    return radio::bluetooth_command(__func__, [&] { return ble::peripheral::set_local_irk(irk); });
}

sl_status_t rsi_ble_get_resolving_list_size(uint8_t* size) {
    if(!size) return kSlStatusInvalidParameter;
    return radio::bluetooth_command(__func__, [&] {
        *size = ble::kResolvingListSize;
        return kSlStatusOk;
    });
}

sl_status_t rsi_ble_resolvlist(RsiBleResolvlistProcess process, uint8_t identity_type,
                               const RsiAddress& identity, const RsiKey& peer_irk, const RsiKey&) {
    return radio::bluetooth_command(__func__, [&] {
        // Every process other than adding clears the whole list, and then the identity and key are
        // ignored.
        return process == kRsiBleResolvlistAdd
                   ? ble::add_to_resolving_list(identity, identity_type, peer_irk)
                   : ble::clear_resolving_list();
    });
}

sl_status_t rsi_ble_set_addr_resolution_enable(bool enable, uint16_t timeout_s) {
    // The period is only checked for zero. It is not handed to `enable_resolution`.
    if(timeout_s == 0) return kSlStatusInvalidParameter;
    return radio::bluetooth_command(__func__, [&] { return ble::enable_resolution(enable); });
}

sl_status_t rsi_ble_set_privacy_mode(uint8_t identity_type, const RsiAddress& identity,
                                     uint8_t mode) {
    if(mode != kRsiBleNetworkPrivacy) return kSlStatusNotSupported;
    return radio::bluetooth_command(__func__,
                                    [&] { return ble::set_privacy_mode(identity, identity_type); });
}
