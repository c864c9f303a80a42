#include <algorithm>

#include "applications/services/ble/service/ble_service_i.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"

namespace {

constexpr char TAG[] = "BleServiceBase";

/// Inside the window of the link's watchdog.
constexpr KovaWait kFrameLockTimeout = 500;

} // namespace

std::unique_ptr<BleServiceObject> ble_service_alloc(const BleServiceDescriptor* descriptor,
                                                    BleServiceQueue* queue) {
    kova_assert(descriptor && queue);
    auto service = std::make_unique<BleServiceObject>();
    service->config = descriptor;
    service->message_queue = queue;
    service->chars.reserve(descriptor->char_descriptors.size());
    for(const BleCharacteristicDescriptor& characteristic : descriptor->char_descriptors) {
        kova_assert(characteristic.intercom_index == service->chars.size());
        service->chars.push_back(ble_characteristic_make(&characteristic));
    }
    return service;
}

void ble_service_process_mailbox(BleServiceObject* service, BleServiceFrame frame) {
    kova_assert(service);

    if(kova_semaphore_acquire(service->frame_lock, kFrameLockTimeout) != KovaStatusOk) {
        KOVA_LOG_W(TAG, "%s - frame lock failed", service->config->name);
        return;
    }
    service->frame = std::move(frame);
    service->frame_pending = true;
    ble_service_enqueue_run(service);
}

void ble_service_enqueue_run(BleServiceObject* service) {
    // One turn does all that is waiting. A second entry could crowd out another service, whose
    // frame would then never be executed.
    if(service->queued.exchange(true)) return;
    if(!service->message_queue->put(service, 0)) {
        service->queued = false;
        KOVA_LOG_W(TAG, "%s - unable to enqueue for processing", service->config->name);
    }
}

bool ble_service_process(BleServiceObject* service) {
    service->queued = false;
    const kova::LockGuard lock{service->service_lock};

    // What the phone wrote goes first, or an Update of the same characteristic would wipe it out.
    const auto modified = [](const BleCharacteristicObject& characteristic) {
        return ble_characteristic_is_modified(&characteristic);
    };
    if(std::ranges::any_of(service->chars, modified)) {
        ble_service_command_handler_run(service);
    }
    if(!service->frame_pending) return false;

    // Given back before the frame is carried out, which may wait for the host or for the phone, so
    // that the host's next frame waits for the next turn instead of being dropped.
    const BleServiceFrame frame = std::move(service->frame);
    service->frame = {};
    service->frame_pending = false;
    if(kova_semaphore_release(service->frame_lock) != KovaStatusOk) {
        KOVA_LOG_W(TAG, "%s - frame unlock failed", service->config->name);
    }
    return ble_service_target_execute(service, frame);
}

bool ble_service_is_ready(const BleServiceObject* service) {
    return service->ready;
}

void ble_service_set_error(BleServiceObject* service, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    kova_string_vprintf(service->error, format, arguments);
    va_end(arguments);
    service->ready = false;
}
