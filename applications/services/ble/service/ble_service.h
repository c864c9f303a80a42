/// The mirror of one GATT service: it holds the values, and trades them with the host.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "applications/services/ble/service/ble_characteristic.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/string.h"

struct BleServiceObject;

/// A host frame for a GATT service, as the receive callback has judged it.
struct BleServiceFrame {
    BleIntercomFrameType type;
    /// Any value: one without a meaning stops the system when the frame is carried out.
    BleServiceCommandEnum command;
    bool result;
    /// Nothing if the header promised more than came.
    std::optional<std::vector<uint8_t>> data;
};

/// The services that want a turn on "BleSrv". None is in it twice, so it has room for them all.
using BleServiceQueue = kova::Queue<BleServiceObject*>;

struct BleServiceObject {
    const BleServiceDescriptor* config;
    BleServiceQueue* message_queue;
    std::atomic<bool> queued = false;
    /// Must be set before the first turn.
    IntercomChannel* intercom_ch = nullptr;

    /// Held for a whole turn, and by the worker while it touches the characteristics.
    KovaMutex* service_lock = kova_mutex_alloc(KovaMutexTypeNormal);
    /// By their `intercom_index`. Never resized once built, so pointers to them stay good.
    std::vector<BleCharacteristicObject> chars = {};

    /// Taken by the receive thread to fill `frame`, and given back once that has been executed.
    KovaSemaphore* frame_lock = kova_semaphore_alloc(1, 1);
    BleServiceFrame frame = {};
    std::atomic<bool> frame_pending = false;

    /// The last error. It is never cleared, and goes to the host with every reply.
    KovaString* error = kova_string_alloc();
    /// The service has been registered, and has met no error since.
    bool ready = false;
    /// The radio has all its attributes.
    bool registered = false;
    /// Its start handle, from the moment the radio knows of it.
    uint16_t handle = 0;
};

std::unique_ptr<BleServiceObject> ble_service_alloc(const BleServiceDescriptor* descriptor,
                                                    BleServiceQueue* queue);

/// Takes a frame on the link's receive thread. It drops the frame if the one before it is still
/// there after 500 ms.
void ble_service_process_mailbox(BleServiceObject* service, BleServiceFrame frame);

/// Asks for a turn, in which any modified values go to the host.
void ble_service_enqueue_run(BleServiceObject* service);

/// One turn, on "BleSrv". Returns whether it has executed a frame from the host with success.
[[nodiscard]] bool ble_service_process(BleServiceObject* service);

bool ble_service_is_ready(const BleServiceObject* service);
