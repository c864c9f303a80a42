/// The inside of the BLE service.
///
/// Four threads meet here. The link's receive thread copies frames and queues them. "BleSrv"
/// executes them. The radio's event thread notes events, and "BleWorker" acts on those.
#pragma once

#include "applications/services/ble/ble_command_engine.h"
#include "applications/services/ble/service/ble_service.h"
#include "lib/kova/core/event_loop.h"

inline constexpr char kBleTag[] = "BLE";

/// Custom events of the service's loop.
enum BleEventType : uint32_t {
    BleEventTypeFrameReceived = 1 << 3,
};

/// Runs after each turn of a GATT service.
using BleServicePostProcessCallback = void (*)(BleServiceObject* service, bool result, Ble* ble);

extern const std::array<BleCommandItem, BleCommandCount> ble_commands;

struct Ble {
    /// Held while a System frame is executed or a status report is made. It guards the next two.
    KovaMutex* ble_lock = kova_mutex_alloc(KovaMutexTypeNormal);
    BleServiceState state = BleServiceStateReset;
    decltype(BleStatus::remote_device_address) remote_device_address = {};

    /// Taken by the receive thread to fill the mailbox, and given back once that has been executed.
    KovaSemaphore* mailbox_lock = kova_semaphore_alloc(1, 1);
    BleIntercomFrameGeneric mailbox = {};

    const BleCommandEngine engine{ble_commands};
    BleServiceQueue message_queue{kBleServiceCount};
    KovaEventLoop* event_loop = kova_event_loop_alloc();
    IntercomChannel* intercom_ch = nullptr;
    std::array<std::unique_ptr<BleServiceObject>, kBleServiceCount> services = {};
    BleServicePostProcessCallback service_post_process_callback = nullptr;
};

/// For "BleSrv" only. Null removes the callback.
void ble_set_service_post_process_callback(Ble* ble, BleServicePostProcessCallback callback);
