// The radio's callbacks. They run on its event thread, so they only copy and signal.

#include "applications/services/ble/worker/ble_worker_i.h"
#include "lib/kova/core/log.h"
#include "platform/radio/rsi_ble_events.h"

namespace {

constexpr auto& TAG = kBleWorkerTag;

void wake(BleWorkerFlag flag) {
    kova_event_flag_set(ble_worker_instance->flags, flag);
}

void keep_address(const RsiAddress& address) {
    ble_worker_instance->remote_dev_address = address;
    ble_worker_instance->str_remote_address = rsi_6byte_dev_address_to_ascii(address);
}

void ble_worker_on_enhance_conn_status_event(uint16_t, const RsiBleConnectionEvent* event) {
    keep_address(event->address);
    ble_worker_instance->connected = true;
    // From this moment a rename must leave the advertising alone.
    BleWorkerState advertising = BleWorkerStateAdvertising;
    ble_worker_instance->state.compare_exchange_strong(advertising, BleWorkerStateConnected);
    wake(kBleFlagConnected);
}

void ble_worker_on_disconnect_event(uint16_t, const RsiBleDisconnectionEvent* event) {
    keep_address(event->address);
    ble_worker_instance->connected = false;
    // Nobody is to go on waiting for this phone's sake. One that nobody waits on is given already.
    (void)kova_semaphore_release(ble_worker_instance->indication_sem);
    (void)kova_semaphore_release(ble_worker_instance->receive_sem);
    wake(kBleFlagDisconnected);
}

void ble_worker_phy_update_complete_event(uint16_t, const RsiBlePhyEvent* event) {
    ble_worker_instance->app_phy_update_complete = *event;
    wake(kBleFlagPhyUpdate);
}

void ble_worker_on_conn_update_complete_event(uint16_t, const RsiBleConnectionUpdateEvent* event) {
    ble_worker_instance->event_conn_update_complete = *event;
    ble_worker_instance->remote_dev_address = event->address;
    wake(kBleFlagConnectionUpdate);
}

void ble_worker_simple_peripheral_on_remote_features_event(uint16_t,
                                                           const RsiBleFeaturesEvent* event) {
    ble_worker_instance->remote_dev_feature = *event;
    wake(kBleFlagRemoteFeatures);
}

void ble_worker_on_gatt_write_event(uint16_t, const RsiBleWriteEvent* event) {
    ble_worker_instance->app_ble_write_event = *event;
    wake(kBleFlagWrite);
}

void ble_worker_on_mtu_event(uint16_t, const RsiBleMtuEvent* event) {
    ble_worker_instance->app_ble_mtu_event = *event;
    wake(kBleFlagMtu);
}

// This must not go through the worker's thread, which may be waiting for the lock of the very
// service that is sending.
void ble_worker_on_indicate_confirmation_event(uint16_t status, const RsiBlePeerEvent*) {
    if(status != 0) KOVA_LOG_W(TAG, "Indicate_CB: %d", status);
    // A confirmation that comes after the end of the connection finds it given already.
    (void)kova_semaphore_release(ble_worker_instance->indication_sem);
}

void rsi_ble_on_smp_response(uint16_t, const RsiBlePeerEvent*) {
    wake(kBleFlagPairingRequest);
}

void rsi_ble_on_smp_failed(uint16_t status, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "rsi_ble_on_smp_failed status: %X", status);
    wake(kBleFlagPairingFailed);
}

void rsi_ble_on_encrypt_started(uint16_t status, const RsiBleEncryptionEvent* event) {
    if(status != 0 || !event->enabled) return;
    ble_security_set_pairing_data(&ble_worker_instance->new_security_data, *event);
    wake(kBleFlagEncryptionStarted);
}

void rsi_ble_on_le_ltk_req_event(uint16_t, const RsiBleLtkRequestEvent* event) {
    ble_worker_instance->ble_ltk_req = *event;
    wake(kBleFlagLtkRequest);
}

void rsi_ble_on_le_security_keys(uint16_t, const RsiBleSecurityKeysEvent* event) {
    ble_security_set_rpa_data(&ble_worker_instance->new_security_data, *event);
    wake(kBleFlagSecurityKeys);
}

// The remaining events only get a line in the log.

void ble_worker_on_adv_report_event(uint16_t, const RsiBleAdvertisingReport*) {
    KOVA_LOG_W(TAG, "ble_worker_on_adv_report_event");
}

void rsi_ble_on_directed_adv_report_event(uint16_t, const RsiBleAdvertisingReport*) {
    KOVA_LOG_W(TAG, "rsi_ble_on_directed_adv_report_event");
}

void rsi_ble_on_remote_conn_params_request(uint16_t status, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "rsi_ble_on_remote_conn_params_request: %04X", status);
}

void rsi_ble_on_smp_request(uint16_t, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "rsi_ble_on_smp_request");
}

void rsi_ble_on_smp_passkey(uint16_t, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "rsi_ble_on_smp_passkey");
}

void ble_on_cli_smp_response_event(uint16_t, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "ble_on_cli_smp_response_event");
}

void rsi_ble_on_sc_method(uint16_t, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "rsi_ble_on_sc_method");
}

void rsi_ble_on_char_services_resp(uint16_t status, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "rsi_ble_on_char_services_resp status: %04X", status);
}

void rsi_ble_on_att_desc_resp(uint16_t, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "rsi_ble_on_att_desc_resp_t");
}

void rsi_ble_on_gatt_prepare_write_event(uint16_t status, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "Prep: %04X", status);
}

void rsi_ble_on_execute_write_event(uint16_t status, const RsiBlePeerEvent*) {
    KOVA_LOG_W(TAG, "Exec: %04X", status);
}

void rsi_ble_on_gatt_error_resp(uint16_t status, const RsiBleAttributeErrorEvent* event) {
    KOVA_LOG_W(TAG, "Status: %04X, err: %04X, handle: %04X", status, event->error, event->handle);
}

} // namespace

void ble_worker_register_callbacks() {
    rsi_ble_gap_register_callbacks({
        .advertising_report = ble_worker_on_adv_report_event,
        .directed_advertising_report = rsi_ble_on_directed_adv_report_event,
        .enhanced_connection = ble_worker_on_enhance_conn_status_event,
        .disconnection = ble_worker_on_disconnect_event,
        .phy_update = ble_worker_phy_update_complete_event,
        .connection_update = ble_worker_on_conn_update_complete_event,
        .connection_parameters_request = rsi_ble_on_remote_conn_params_request,
    });
    rsi_ble_smp_register_callbacks({
        .request = rsi_ble_on_smp_request,
        .response = rsi_ble_on_smp_response,
        .client_response = ble_on_cli_smp_response_event,
        .passkey = rsi_ble_on_smp_passkey,
        .secure_connections_method = rsi_ble_on_sc_method,
        .failed = rsi_ble_on_smp_failed,
        .encryption_started = rsi_ble_on_encrypt_started,
        .ltk_request = rsi_ble_on_le_ltk_req_event,
        .security_keys = rsi_ble_on_le_security_keys,
    });
    rsi_ble_gap_extended_register_callbacks({
        .remote_features = ble_worker_simple_peripheral_on_remote_features_event,
    });
    rsi_ble_gatt_register_callbacks({
        .characteristics_response = rsi_ble_on_char_services_resp,
        .descriptors_response = rsi_ble_on_att_desc_resp,
        .write = ble_worker_on_gatt_write_event,
        .prepare_write = rsi_ble_on_gatt_prepare_write_event,
        .execute_write = rsi_ble_on_execute_write_event,
        .mtu = ble_worker_on_mtu_event,
        .error = rsi_ble_on_gatt_error_resp,
        .indication_confirmation = ble_worker_on_indicate_confirmation_event,
    });
}
