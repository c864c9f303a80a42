#include "applications/services/ble/worker/ble_worker_i.h"
#include "lib/kova/core/log.h"
#include "platform/radio/rsi_ble_gap.h"

namespace {

constexpr auto& TAG = kBleWorkerTag;

} // namespace

bool ble_worker_start_advertising(BleWorker* worker) {
    RsiBleAdvertiseRequest request;
    rsi_ble_clear_acceptlist();
    // Even if the radio cannot resolve the bonded phone, or a stranger could pair and replace it.
    if(ble_security_rpa_present(&worker->security_data)) {
        const RsiBleSecurityKeysEvent& keys = ble_security_get_rpa_data(&worker->security_data);
        rsi_ble_addto_acceptlist(keys.Identity_addr, keys.Identity_addr_type);
        request.filter = kRsiBleAcceptListOnly;
        request.direct_address_type = keys.Identity_addr_type;
        request.direct_address = keys.Identity_addr;
        request.own_address_type = kRsiBleResolvableAddress;
    }
    ble_advertise_refresh_data(worker->advertise);

    // A phone may connect, and so change the state, before the call returns.
    worker->state = BleWorkerStateAdvertising;
    if(const sl_status_t status = rsi_ble_start_advertising_with_values(request)) {
        KOVA_LOG_W(TAG, "Failed to start advertising, error code : 0x%08lx", status);
        worker->state = BleWorkerStateError;
        return false;
    }
    KOVA_LOG_I(TAG, "Start advertising...");
    return true;
}

void ble_worker_stop_advertising() {
    if(const sl_status_t status = rsi_ble_stop_advertising()) {
        KOVA_LOG_W(TAG, "Failed to stop advertising, error code : 0x%08lx", status);
    } else {
        KOVA_LOG_I(TAG, "Stop advertising...");
    }
}

void ble_worker_set_name(std::string_view name) {
    BleWorker* worker = ble_worker_instance;
    ble_worker_change_advertising(worker, [&] { ble_advertise_set_name(worker->advertise, name); });
}
