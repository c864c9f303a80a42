// What the link tells the other services: whether it is in step, and its errors.

#include "applications/services/intercom/intercom_i.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"

namespace {

constexpr uint32_t kErrorRepeatMs = 5000;

// As the oldest subscriber this runs after all the others, yet still under the hub's lock. So
// whoever subscribes and then asks for the state cannot miss a change between the two.
void store_sync_state(const void* message, void* context) {
    const auto* event = static_cast<const IntercomEvent*>(message);
    if(event->type == IntercomEventTypeSyncStateChanged) {
        static_cast<Intercom*>(context)->is_in_sync = event->is_in_sync;
    }
}

const char* error_message(IntercomError error) {
    switch(error) {
    case IntercomErrorSync:
        return "Externally requested sync failed";
    case IntercomErrorFraming:
        return "Corrupted frame received";
    case IntercomErrorTransmit:
        return "Other side has died";
    }
    return "Unknown error";
}

[[noreturn]] void intercom_unrecoverable_error(Intercom* instance, const char* message) {
    const IntercomEvent event{.type = IntercomEventTypeError, .message = message};
    while(true) {
        kova_pubsub_publish(instance->pubsub, &event);
        KOVA_LOG_E(kIntercomTag, "%s", message);
        kova_delay_ms(kErrorRepeatMs);
    }
}

} // namespace

void intercom_state_init(Intercom* instance) {
    instance->pubsub = kova_pubsub_alloc();
    kova_pubsub_subscribe(instance->pubsub, store_sync_state, instance);
}

void intercom_publish_sync_state_change(Intercom* instance, bool is_in_sync) {
    if(!is_in_sync && !instance->is_in_sync) return;

    const IntercomEvent event{.type = IntercomEventTypeSyncStateChanged, .is_in_sync = is_in_sync};
    kova_pubsub_publish(instance->pubsub, &event);
}

void intercom_error_handler(Intercom* instance, IntercomError error) {
    if(error == IntercomErrorFraming) intercom_dump_frame(&instance->rx_frame);
    intercom_publish_sync_state_change(instance, false);
    intercom_unrecoverable_error(instance, error_message(error));
}

KovaPubSub* intercom_get_pubsub(Intercom* instance) {
    kova_check(instance);
    return instance->pubsub;
}

bool intercom_is_in_sync(Intercom* instance) {
    kova_check(instance);
    return instance->is_in_sync;
}
