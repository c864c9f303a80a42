// Pairing, and encryption with the bond. The steps run under the worker's lock; those that return a
// bool tell whether the host is now to hear of the connection.

#include "applications/services/ble/worker/ble_worker_i.h"
#include "lib/kova/core/log.h"
#include "platform/radio/rsi_ble_security.h"

namespace {

constexpr auto& TAG = kBleWorkerTag;

bool is_pairing(const BleWorker* worker) {
    return worker->security_step == BleSecurityStep::PairingAccepted ||
           worker->security_step == BleSecurityStep::PairingEncrypted;
}

void accept_pairing(BleWorker* worker) {
    KOVA_LOG_I(TAG, "BLEWorkerSmpResponse");
    if(const sl_status_t status =
           rsi_ble_smp_pair_response(worker->remote_dev_address, kRsiBleNoInputNoOutput, true)) {
        KOVA_LOG_W(TAG, "Passkey Status: %lX", status);
    }
    worker->security_step = BleSecurityStep::PairingAccepted;
}

bool note_encryption(BleWorker* worker) {
    KOVA_LOG_I(TAG, "BLEWorkerSmpEncryptStarted");
    if(is_pairing(worker)) worker->security_step = BleSecurityStep::PairingEncrypted;
    if(worker->security_step != BleSecurityStep::KeyGiven) return false;

    worker->security_step = BleSecurityStep::None;
    KOVA_LOG_I(TAG, "Paired device");
    return true;
}

bool complete_pairing(BleWorker* worker) {
    KOVA_LOG_I(TAG, "BLEWorkerSmpSecurityKeys");
    if(worker->security_step != BleSecurityStep::PairingEncrypted) return false;
    worker->security_step = BleSecurityStep::None;
    if(!ble_security_rpa_enable(&worker->new_security_data)) return false;

    ble_security_set_rpa_data(&worker->security_data,
                              ble_security_get_rpa_data(&worker->new_security_data));
    ble_security_set_pairing_data(&worker->security_data,
                                  ble_security_get_pairing_data(&worker->new_security_data));
    worker->pairing_info_available = ble_security_rpa_present(&worker->security_data);
    // A bond that could not be stored still holds until the next start, and the link is encrypted.
    if(!ble_security_save_data(&worker->security_data)) {
        KOVA_LOG_W(TAG, "Failed to save Security");
    } else {
        KOVA_LOG_I(TAG, "Security keys saved");
    }
    return true;
}

void refuse_key(const BleWorker* worker) {
    KOVA_LOG_I(TAG, "Not paired device");
    if(const sl_status_t status = rsi_ble_ltk_req_reply(worker->remote_dev_address, 0, nullptr)) {
        KOVA_LOG_W(TAG, "ltk negative req reply cmd failed with reason = %lx \n", status);
    }
}

void answer_key_request(BleWorker* worker) {
    KOVA_LOG_I(TAG, "BLEWorkerSmpLtkRequest");
    const RsiBleEncryptionEvent& ltk = ble_security_get_pairing_data(&worker->security_data);
    const RsiBleLtkRequestEvent& request = worker->ble_ltk_req;
    if(!worker->pairing_info_available || is_pairing(worker) ||
       request.localediv != ltk.localediv || request.localrand != ltk.localrand) {
        return refuse_key(worker);
    }

    const uint8_t type =
        kRsiBleKeyFollows | ltk.enabled | (ltk.sc_enable ? kRsiBleKeyIsSecureConnections : 0);
    if(const sl_status_t status =
           rsi_ble_ltk_req_reply(worker->remote_dev_address, type, &ltk.localltk)) {
        KOVA_LOG_W(TAG, "ltk req reply cmd failed with reason = %lx", status);
        return;
    }
    worker->security_step = BleSecurityStep::KeyGiven;
}

bool take_steps(BleWorker* worker, uint32_t flags) {
    const kova::LockGuard lock{worker->lock};

    // An outcome can share a wake-up only with a later request, since its own had to be answered.
    bool secured = false;
    if(flags & kBleFlagEncryptionStarted) secured |= note_encryption(worker);
    if(flags & kBleFlagSecurityKeys) secured |= complete_pairing(worker);
    if(flags & kBleFlagPairingFailed) worker->security_step = BleSecurityStep::None;
    if(flags & kBleFlagPairingRequest) accept_pairing(worker);
    if(flags & kBleFlagLtkRequest) answer_key_request(worker);
    return secured;
}

} // namespace

void ble_worker_handle_security(BleWorker* worker, uint32_t flags) {
    // A phone may encrypt or pair again within the connection, which the host already knows of.
    if(take_steps(worker, flags) && !worker->connection_reported) {
        worker->connection_reported = true;
        worker->on_connection_changed_cb(worker->on_connection_changed_ctx, true,
                                         worker->str_remote_address);
    }
}

bool ble_worker_forget_pairing() {
    BleWorker* worker = ble_worker_instance;
    bool deleted = false;
    ble_worker_change_advertising(worker, [&] {
        // The radio may be a laboratory test's by now.
        // A radio that refuses has said so in the log, and the bond goes all the same.
        if(!ble_worker_gave_up_radio()) (void)ble_security_rpa_disable();
        deleted = ble_security_delete_data(&worker->security_data);
        worker->pairing_info_available = false;
    });
    if(deleted) KOVA_LOG_I(TAG, "Security data removed");
    return deleted;
}

bool ble_worker_pairing_exists() {
    const kova::LockGuard lock{ble_worker_instance->lock};
    return ble_security_rpa_present(&ble_worker_instance->security_data);
}
