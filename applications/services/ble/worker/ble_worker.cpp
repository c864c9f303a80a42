#include "applications/services/ble/ble.h"
#include "applications/services/ble/worker/ble_util.h"
#include "applications/services/ble/worker/ble_worker_i.h"
#include "applications/services/wifi/wifi.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "lib/toolbox_k71/wire.h"
#include "platform/radio/rsi_ble_gap.h"
#include "platform/radio/rsi_ble_gatt.h"

constinit BleWorker* ble_worker_instance = nullptr;

namespace {

/// Set by a laboratory command, on any thread.
constinit std::atomic<bool> radio_given_up = false;

/// Built by the first `ble_worker_init`, it lives until the power goes.
constinit std::optional<BleWorker> worker_storage;

constexpr auto& TAG = kBleWorkerTag;

constexpr uint32_t kStackSize = 3072;
constexpr KovaWait kDisconnectTimeout = 1000;

constexpr char kDeviceName[] = "QELO Pad";

constexpr uint16_t kAppearanceUuid = 0x2A01;
constexpr uint16_t kAppearance = 0x00C0;
constexpr uint16_t kLastHandleToSearch = 30;

/// A radio that has just been shut down refuses everything, and later requests will say so.
void stop_unless_radio_is_down() {
    if(rsi_bt_is_up()) kova_crash();
}

void ble_hw_config(BleWorker* worker) {
    worker->pairing_info_available = ble_security_init(&worker->security_data);

    RsiAddress address = {};
    if(const sl_status_t status = rsi_bt_get_local_device_address(address.data())) {
        KOVA_LOG_W(TAG, "Get local device address failed = 0x%08lx", status);
        stop_unless_radio_is_down();
    }
    KOVA_LOG_I(TAG, "Local device address %s", rsi_6byte_dev_address_to_ascii(address).data());

    ble_worker_register_callbacks();

    if(const sl_status_t status = rsi_bt_set_local_name(kDeviceName)) {
        KOVA_LOG_W(TAG, "Failed to set local name, error code : 0x%08lx", status);
        stop_unless_radio_is_down();
    }
    ble_advertise_print_data(worker->advertise);

    if(const sl_status_t status = rsi_ble_set_random_address_with_value(address)) {
        KOVA_LOG_W(TAG, "Failed to set address: %08lX", status);
    }
}

void set_appearance() {
    const std::optional handle =
        ble_find_characteristic_value_handle_by_uiid(kAppearanceUuid, kLastHandleToSearch);
    if(handle) rsi_ble_set_local_att_value(*handle, wire::bytes_of(kAppearance));
}

void log_link_changes(const BleWorker* worker, uint32_t flags) {
    if(flags & kBleFlagRemoteFeatures) {
        const auto& features = worker->remote_dev_feature.features;
        KOVA_LOG_I(TAG, "Feature received is 0x%04X", features[0] | features[1] << 8);
    }
    if(flags & kBleFlagPhyUpdate) {
        // Not in the callback, where a phone that repeats this could outrank the link's threads.
        KOVA_LOG_W(TAG, "ble_worker_phy_update_complete_event");
        const RsiBlePhyEvent& phy = worker->app_phy_update_complete;
        KOVA_LOG_I(TAG, "Tx Phy rate = 0x%x  and Rx Phy rate = 0x%x", phy.tx_phy, phy.rx_phy);
    }
    if(flags & kBleFlagConnectionUpdate) {
        const RsiBleConnectionUpdateEvent& update = worker->event_conn_update_complete;
        KOVA_LOG_I(TAG,
                   "Connection parameters update completed \r\n Connection interval = %d, "
                   "Latency = %d, Supervision Timeout = %d",
                   update.interval, update.latency, update.timeout);
    }
}

void forget_connection(BleWorker* worker) {
    worker->connected = false;
    worker->str_remote_address = {};
    ble_worker_reset_gatt(worker);

    const kova::LockGuard lock{worker->lock};
    worker->security_step = BleSecurityStep::None;
    worker->connection_reported = false;
}

void handle_connection(BleWorker* worker) {
    KOVA_LOG_I(TAG, "Connected, str_remote_address : %s", worker->str_remote_address.data());
    worker->state = BleWorkerStateConnected;
}

void handle_disconnection(BleWorker* worker) {
    KOVA_LOG_I(TAG, "Disconnected, str_remote_address : %s", worker->str_remote_address.data());
    forget_connection(worker);
    {
        const kova::LockGuard lock{worker->lock};
        // A failure leaves the state Error, from which the host's next start tries again.
        (void)ble_worker_start_advertising(worker);
    }
    worker->on_connection_changed_cb(worker->on_connection_changed_ctx, false, {});
}

void disconnect(BleWorker* worker) {
    if(const sl_status_t status = rsi_ble_disconnect(worker->remote_dev_address)) {
        KOVA_LOG_W(TAG, "Failed to disconnect, error code : 0x%08lx", status);
        return;
    }
    // Or the event would be taken for the end of the next start's first connection.
    kova_event_flag_wait(worker->flags, kBleFlagDisconnected, KovaFlagWaitAny, kDisconnectTimeout);
    KOVA_LOG_I(TAG, "Disconnected");
}

void go_idle(BleWorker* worker) {
    // In this order no phone can connect after the check.
    if(!ble_worker_gave_up_radio()) {
        {
            const kova::LockGuard lock{worker->lock};
            ble_worker_stop_advertising();
        }
        if(worker->connected) disconnect(worker);
    }
    forget_connection(worker);
    worker->state = BleWorkerStateIdle;
}

int32_t ble_worker_thread_callback(void* context) {
    auto* worker = static_cast<BleWorker*>(context);
    KOVA_LOG_D(TAG, "Worker Thread Start");

    // No phone can connect until this thread has dealt with the last one's leaving. So the flags of
    // one wake-up are all about one connection, and are taken from its beginning to its end.
    uint32_t flags = 0;
    while(!(flags & kBleFlagExit)) {
        flags = kova_event_flag_wait(worker->flags, kBleFlagAll, KovaFlagWaitAny, KovaWaitForever);
        kova_check(!(flags & KovaFlagError));

        if(flags & kBleFlagConnected) handle_connection(worker);
        log_link_changes(worker, flags);
        if(flags & kBleFlagMtu) ble_worker_handle_mtu(worker);
        ble_worker_handle_security(worker, flags);
        if((flags & kBleFlagWrite) && !(flags & kBleFlagExit)) ble_worker_handle_write(worker);
        if(flags & kBleFlagDisconnected) handle_disconnection(worker);
    }
    go_idle(worker);
    return 0;
}

} // namespace

bool ble_worker_exists() {
    return ble_worker_instance != nullptr;
}

void ble_give_up_radio() {
    radio_given_up = true;
}

bool ble_worker_gave_up_radio() {
    return radio_given_up;
}

bool ble_worker_has_radio() {
    const kova::Record<void> boot_attempted{RECORD_WIFI};
    if(!radio_given_up && rsi_bt_is_up()) return true;
    KOVA_LOG_W(TAG, "The radio is down");
    return false;
}

void ble_worker_init(BleConnectionStateChanged callback, void* context) {
    kova_assert(callback && context && !ble_worker_exists());

    BleWorker* const worker = ble_worker_instance = &worker_storage.emplace();
    worker->on_connection_changed_cb = callback;
    worker->on_connection_changed_ctx = context;
    worker->thread =
        kova_thread_alloc_ex("BleWorker", kStackSize, ble_worker_thread_callback, worker);
    ble_advertise_set_name(worker->advertise, kDeviceName);
    ble_hw_config(worker);
    set_appearance();
}

bool ble_worker_start() {
    BleWorker* worker = ble_worker_instance;
    const kova::LockGuard lock{worker->lock};

    if(worker->state == BleWorkerStateError) return ble_worker_start_advertising(worker);
    if(worker->state != BleWorkerStateIdle) {
        KOVA_LOG_W(TAG, "BLE not in Idle state, skip advertise start");
        return true;
    }

    kova_event_flag_clear(worker->flags, kBleFlagAll);
    if(!ble_worker_start_advertising(worker)) {
        worker->state = BleWorkerStateIdle;
        return false;
    }
    kova_thread_start(worker->thread);
    return true;
}

bool ble_worker_advertising_failed() {
    return ble_worker_instance->state == BleWorkerStateError;
}

void ble_worker_stop() {
    BleWorker* worker = ble_worker_instance;
    if(worker->state == BleWorkerStateIdle) return;

    kova_event_flag_set(worker->flags, kBleFlagExit);
    // The thread may be waiting for a confirmation, which only our caller could bring. If it waits
    // for none, the semaphore is given already.
    (void)kova_semaphore_release(worker->receive_sem);
    kova_thread_join(worker->thread);
    KOVA_LOG_I(TAG, "BLE Stopped");
}
