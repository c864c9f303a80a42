/// The inside of the worker.
#pragma once

#include <atomic>

#include "applications/services/ble/service/ble_service.h"
#include "applications/services/ble/worker/ble_advertise.h"
#include "applications/services/ble/worker/ble_security.h"
#include "applications/services/ble/worker/ble_worker.h"
#include "lib/kova/core/event_flag.h"
#include "lib/kova/core/thread.h"

inline constexpr char kBleWorkerTag[] = "BleWorker";

/// What the thread is woken for.
enum BleWorkerFlag : uint32_t {
    kBleFlagExit = 1 << 0,
    kBleFlagConnected = 1 << 1,
    kBleFlagDisconnected = 1 << 2,
    kBleFlagPhyUpdate = 1 << 3,
    kBleFlagConnectionUpdate = 1 << 4,
    kBleFlagRemoteFeatures = 1 << 5,
    kBleFlagWrite = 1 << 6,
    kBleFlagMtu = 1 << 7,
    kBleFlagPairingRequest = 1 << 8,
    kBleFlagPairingFailed = 1 << 9,
    kBleFlagEncryptionStarted = 1 << 10,
    kBleFlagLtkRequest = 1 << 11,
    kBleFlagSecurityKeys = 1 << 12,
    kBleFlagAll = (1 << 13) - 1,
};

enum BleWorkerState : uint8_t {
    BleWorkerStateIdle,
    BleWorkerStateAdvertising,
    BleWorkerStateConnected,
    /// The thread runs, but advertising could not be started again.
    BleWorkerStateError,
};

/// How far the connected phone has come towards an encrypted link.
enum class BleSecurityStep : uint8_t {
    None,
    KeyGiven,
    PairingAccepted,
    PairingEncrypted,
};

struct BleServiceEntry {
    BleServiceObject* service;
    uint16_t char_index;
};

/// Finds the characteristic that a value handle or a CCCD handle belongs to. It only ever grows,
/// so "BleSrv" can add to it while the worker's thread reads it.
class BleServiceEntryDict {
public:
    void add(BleServiceObject* service);
    std::optional<BleServiceEntry> find(uint16_t handle) const;
    std::span<BleServiceObject* const> services() const { return {services_.data(), count_}; }

private:
    std::array<BleServiceObject*, kBleServiceCount> services_ = {};
    std::atomic<size_t> count_ = 0;
};

inline constexpr uint16_t kBleDefaultPayloadSize = kRsiBleDefaultMtu - kRsiBleAttHeaderSize;

struct BleWorker {
    BleConnectionStateChanged on_connection_changed_cb;
    void* on_connection_changed_ctx;

    KovaThread* thread = nullptr;
    /// Not the thread's own flags, since radio events also come while there is no thread.
    KovaEventFlag* flags = kova_event_flag_alloc();
    std::atomic<BleWorkerState> state = BleWorkerStateIdle;

    /// Guards the bond, and keeps each restart of the advertising in one piece. Its holder neither
    /// takes a service's lock nor calls the status callback.
    KovaMutex* lock = kova_mutex_alloc(KovaMutexTypeNormal);
    BleSecurityData security_data = {};
    /// The radio can resolve the bonded phone's address, so its key may be given out.
    bool pairing_info_available = false;
    BleSecurityStep security_step = BleSecurityStep::None;
    /// The host has heard of the connection, which it is to do once.
    bool connection_reported = false;
    BleAdvertiseContext* advertise = ble_advertise_alloc();

    BleServiceEntryDict service_dict = {};
    /// Taken for each write of the phone, and given back when that has been answered.
    KovaSemaphore* receive_sem = kova_semaphore_alloc(1, 1);
    /// The handle whose write waits for the host's confirmation, or zero.
    std::atomic<uint16_t> unconfirmed_handle = 0;
    /// Given by an indication's confirmation, and by the end of the connection.
    KovaSemaphore* indication_sem = kova_semaphore_alloc(1, 0);
    std::atomic<uint16_t> max_payload_size = kBleDefaultPayloadSize;

    // The radio's callbacks write the rest.
    std::atomic<bool> connected = false;
    RsiAddress remote_dev_address = {};
    RsiAddressText str_remote_address = {};
    RsiBlePhyEvent app_phy_update_complete = {};
    RsiBleConnectionUpdateEvent event_conn_update_complete = {};
    RsiBleFeaturesEvent remote_dev_feature = {};
    RsiBleWriteEvent app_ble_write_event = {};
    RsiBleMtuEvent app_ble_mtu_event = {};
    RsiBleLtkRequestEvent ble_ltk_req = {};
    /// The keys of the pairing under way. They replace the bond only when it is complete.
    BleSecurityData new_security_data = {};
};

/// Null until `ble_worker_init`.
extern BleWorker* ble_worker_instance;

void ble_worker_register_callbacks();

/// True once a laboratory command has the radio: then not even a stop may touch it.
bool ble_worker_gave_up_radio();

/// For these two the caller holds the worker's lock. The first leaves the state Advertising, or
/// Error if it returns false.
[[nodiscard]] bool ble_worker_start_advertising(BleWorker* worker);
void ble_worker_stop_advertising();

/// Makes a change that the radio refuses while it advertises, under the worker's lock.
template <typename Change>
void ble_worker_change_advertising(BleWorker* worker, const Change& change) {
    const kova::LockGuard lock{worker->lock};
    const bool advertises = !ble_worker_gave_up_radio();
    if(advertises && worker->state == BleWorkerStateAdvertising) ble_worker_stop_advertising();
    change();
    // A phone may have connected just before the stop.
    if(advertises && worker->state == BleWorkerStateAdvertising) {
        // A failure leaves the state Error, from which the host's next start tries again.
        (void)ble_worker_start_advertising(worker);
    }
}

// The rest runs on "BleWorker".

void ble_worker_handle_write(BleWorker* worker);
void ble_worker_handle_mtu(BleWorker* worker);

/// Forgets the subscriptions, the MTU and any unanswered write of a phone that has left.
void ble_worker_reset_gatt(BleWorker* worker);

/// Takes the steps of pairing and encryption that the flags call for.
void ble_worker_handle_security(BleWorker* worker, uint32_t flags);
