#include <cstring>
#include <optional>

#include "applications/services/ble/ble_i.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/record.h"

namespace {

constexpr KovaWait kLockTimeout = 100;

void ble_receive_system_frame(Ble* ble, const BleIntercomFrameReceived& frame) {
    const BleIntercomFrameHeader& header = frame.header;
    if(header.command == BleCommandUnknown || header.command >= BleCommandCount) {
        KOVA_LOG_W(kBleTag, "Ignoring the command %u", header.command);
    } else if(!frame.data) {
        KOVA_LOG_W(kBleTag, "Ignoring a command that lacks some of its data");
    } else if(kova_semaphore_acquire(ble->mailbox_lock, kLockTimeout) != KovaStatusOk) {
        KOVA_LOG_W(kBleTag, "Packet lost!");
    } else {
        ble->mailbox.header = header;
        ble->mailbox.assign(*frame.data);
        kova_event_loop_set_custom_event(ble->event_loop, BleEventTypeFrameReceived);
    }
}

void ble_receive_service_frame(BleServiceObject* service, const BleIntercomFrameReceived& frame) {
    BleServiceFrame taken{.type = frame.header.frame_type,
                          .command = static_cast<BleServiceCommandEnum>(frame.header.command),
                          .result = frame.header.result != 0,
                          .data = std::nullopt};
    if(frame.data) taken.data.emplace(frame.data->begin(), frame.data->end());
    ble_service_process_mailbox(service, std::move(taken));
}

// Runs on the link's receive thread, inside the watchdog's window. The message is judged whole
// here, and what goes on is a frame that the System commands or a service can carry out as it is.
void ble_backend_intercom_rx_callback(const void* data, size_t size, void* context) {
    kova_assert(context);
    auto* ble = static_cast<Ble*>(context);

    const std::optional frame = ble_intercom_frame_read({static_cast<const uint8_t*>(data), size});
    if(!frame) {
        KOVA_LOG_W(kBleTag, "Ignoring a message of %zu bytes", size);
    } else if(frame->header.source == BleIntercomFrameSourceUnknown ||
              frame->header.frame_type == BleIntercomFrameTypeUnknown) {
        KOVA_LOG_W(kBleTag, "Ignoring a message without a source or a type");
    } else if(frame->header.source == BleIntercomFrameSourceSystem) {
        ble_receive_system_frame(ble, *frame);
    } else if(frame->header.service_index >= kBleServiceCount) {
        KOVA_LOG_W(kBleTag, "Ignoring a message for service %u", frame->header.service_index);
    } else {
        ble_receive_service_frame(ble->services[frame->header.service_index].get(), *frame);
    }
}

void ble_custom_event_callback(uint32_t events, void* context) {
    auto* ble = static_cast<Ble*>(context);
    if(!(events & BleEventTypeFrameReceived)) return;

    if(const kova::TimedLockGuard lock{ble->ble_lock, kLockTimeout}; lock.locked()) {
        // The result has gone to the host in the reply.
        (void)ble_command_engine_run(&ble->engine, &ble->mailbox, ble);
    } else {
        KOVA_LOG_W(kBleTag, "Unable to lock BLE");
    }
    // The receive thread took it to fill the mailbox, so this give is the one that it waits for.
    kova_check(kova_semaphore_release(ble->mailbox_lock) == KovaStatusOk);
}

void ble_check_invoke_service_process_result(Ble* ble, BleServiceObject* service, bool result) {
    if(ble->service_post_process_callback) ble->service_post_process_callback(service, result, ble);
}

void ble_event_loop_msg_queue_handler(KovaEventLoopObject* object, void* context) {
    auto* ble = static_cast<Ble*>(context);
    kova_assert(ble && object == ble->message_queue.handle());

    const std::optional service = ble->message_queue.get();
    if(!service) {
        KOVA_LOG_W(kBleTag, "Unable to get message from queue!");
        return;
    }
    ble_check_invoke_service_process_result(ble, *service, ble_service_process(*service));
}

/// Built at the service's start, it lives until the power goes.
constinit std::optional<Ble> instance;

Ble* ble_alloc() {
    kova_check(!instance);
    Ble* const ble = &instance.emplace();
    kova_event_loop_set_custom_event_callback(ble->event_loop, ble_custom_event_callback, ble);
    kova_event_loop_subscribe_message_queue(ble->event_loop, ble->message_queue.handle(),
                                            KovaEventLoopEventIn, ble_event_loop_msg_queue_handler,
                                            ble);

    // A frame can arrive before the opening of the channel has returned, so the services come
    // first.
    for(const BleServiceDescriptor& descriptor : service_config) {
        ble->services[descriptor.index] = ble_service_alloc(&descriptor, &ble->message_queue);
    }
    auto* intercom = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
    ble->intercom_ch = intercom_channel_open(intercom, IntercomChannelIdBle,
                                             ble_backend_intercom_rx_callback, ble);
    for(const std::unique_ptr<BleServiceObject>& service : ble->services) {
        service->intercom_ch = ble->intercom_ch;
    }

    kova_record_create(RECORD_BLE, ble);
    return ble;
}

} // namespace

void ble_set_service_post_process_callback(Ble* ble, BleServicePostProcessCallback callback) {
    ble->service_post_process_callback = callback;
}

int32_t ble_srv(void*) {
    kova_event_loop_run(ble_alloc()->event_loop);
    return 0;
}
