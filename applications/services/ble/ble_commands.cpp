// The host's System commands, which run on "BleSrv" under `ble_lock`, and the status report.

#include <algorithm>
#include <string_view>

#include "applications/services/ble/ble_i.h"
#include "applications/services/ble/worker/ble_worker.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/mutex.h"
#include "lib/toolbox_k71/wire.h"

namespace {

bool ble_command_common_process(BleIntercomFrameGeneric* frame, BleIntercomFrameType type,
                                Ble* ble) {
    frame->header.source = BleIntercomFrameSourceSystem;
    frame->header.frame_type = type;
    ble_intercom_send(ble->intercom_ch, *frame);
    return frame->header.result;
}

bool ble_command_request_process(BleIntercomFrameGeneric* frame, Ble* ble) {
    return ble_command_common_process(frame, BleIntercomFrameTypeRequest, ble);
}

bool ble_command_response_process(BleIntercomFrameGeneric* frame, Ble* ble) {
    return ble_command_common_process(frame, BleIntercomFrameTypeResponse, ble);
}

bool reply(BleIntercomFrameGeneric* frame, Ble* ble, bool result) {
    frame->header.result = result;
    return ble_command_response_process(frame, ble);
}

bool reply_without_data(BleIntercomFrameGeneric* frame, Ble* ble, bool result) {
    frame->header.data_size = 0;
    return reply(frame, ble, result);
}

void put_status(BleIntercomFrameGeneric* frame, const Ble* ble) {
    BleStatus status{ble->state, BlePairingStateUnkown, ble->remote_device_address};
    if(ble->state != BleServiceStateReset) {
        status.pairing =
            ble_worker_pairing_exists() ? BlePairingStatePaired : BlePairingStateNotPaired;
    }
    frame->assign(wire::bytes_of(status));
}

/// The state while the device does not advertise.
BleServiceState ble_silent_state(const Ble* ble) {
    // Until the services have all become ready, which the hook waits for, the state stays Reset.
    return ble->service_post_process_callback ? BleServiceStateReset : BleServiceStateReady;
}

/// After a change that has had to start advertising again. The host is to learn from the state
/// that it must enable advertising again.
void ble_check_advertising(Ble* ble) {
    if(ble_worker_advertising_failed()) ble->state = ble_silent_state(ble);
}

// Runs on "BleWorker". The report has a frame of its own, and goes out once the lock is given back:
// to wait for the mailbox or for a slow host while holding the lock would cost the host whatever
// command is in the mailbox.
void ble_connection_changed_callback(void* context, bool connected, const RsiAddressText& address) {
    auto* ble = static_cast<Ble*>(context);
    BleIntercomFrameGeneric report{.header = {.command = BleCommandSetStatus, .result = true}};
    {
        const kova::LockGuard lock{ble->ble_lock};
        if(connected) {
            ble->state = BleServiceStateConnected;
        } else {
            ble->state = BleServiceStateAdvertising;
            ble_check_advertising(ble);
        }
        ble->remote_device_address = address;
        put_status(&report, ble);
    }
    ble_command_request_process(&report, ble);
}

void ble_service_init_wait_callback(BleServiceObject*, bool, Ble* ble) {
    const auto ready = [](const std::unique_ptr<BleServiceObject>& service) {
        return ble_service_is_ready(service.get());
    };
    if(!std::ranges::all_of(ble->services, ready)) return;

    const kova::LockGuard lock{ble->ble_lock};
    // An Enable may have come first.
    if(ble->state == BleServiceStateReset) ble->state = BleServiceStateReady;
    ble_set_service_post_process_callback(ble, nullptr);
}

bool ble_command_init_request(BleIntercomFrameGeneric* frame, Ble* ble) {
    if(ble_worker_exists()) {
        KOVA_LOG_W(kBleTag, "Refusing a second Init");
        return reply(frame, ble, false);
    }
    if(!ble_worker_has_radio()) return reply(frame, ble, false);
    ble_worker_init(ble_connection_changed_callback, ble);
    ble_set_service_post_process_callback(ble, ble_service_init_wait_callback);
    return ble_command_response_process(frame, ble);
}

bool ble_command_enable_request(BleIntercomFrameGeneric* frame, Ble* ble) {
    const bool started = ble_worker_has_radio() && ble_worker_start();
    if(started) ble->state = BleServiceStateAdvertising;
    return reply_without_data(frame, ble, started);
}

bool ble_command_disable_request(BleIntercomFrameGeneric* frame, Ble* ble) {
    {
        // The worker may have a status report to make before it can end.
        const kova::Unlocked unlocked{ble->ble_lock};
        ble_worker_stop();
    }

    ble->state = ble_silent_state(ble);
    ble->remote_device_address = {};
    return reply_without_data(frame, ble, true);
}

bool ble_command_get_status_request(BleIntercomFrameGeneric* frame, Ble* ble) {
    put_status(frame, ble);
    return reply(frame, ble, true);
}

bool ble_command_forget_pairing_request(BleIntercomFrameGeneric* frame, Ble* ble) {
    const bool deleted = ble_worker_forget_pairing();
    ble_check_advertising(ble);
    return reply(frame, ble, deleted);
}

bool ble_command_set_device_name_request(BleIntercomFrameGeneric* frame, Ble* ble) {
    if(!ble_worker_has_radio()) return reply(frame, ble, false);
    const std::string_view text{reinterpret_cast<const char*>(frame->data.data()),
                                frame->header.data_size};
    ble_worker_set_name(text.substr(0, text.find('\0')));
    ble_check_advertising(ble);
    return reply(frame, ble, true);
}

/// Wraps a command that needs the worker, which Init makes.
template <BleRequestCommandHandler handler>
bool after_init(BleIntercomFrameGeneric* frame, Ble* ble) {
    if(ble_worker_exists()) return handler(frame, ble);
    KOVA_LOG_W(kBleTag, "Refusing the command %u before Init", frame->header.command);
    return reply_without_data(frame, ble, false);
}

bool accept_response(BleIntercomFrameGeneric*, Ble*) {
    return true;
}

bool ignore_status_response(BleIntercomFrameGeneric*, Ble*) {
    KOVA_LOG_W(kBleTag, "Ignoring a response to a status report");
    return false;
}

} // namespace

constexpr std::array<BleCommandItem, BleCommandCount> ble_commands = {{
    {nullptr, nullptr},
    {ble_command_init_request, accept_response},
    {after_init<ble_command_enable_request>, accept_response},
    {after_init<ble_command_disable_request>, accept_response},
    {ble_command_get_status_request, accept_response},
    {nullptr, ignore_status_response},
    {after_init<ble_command_forget_pairing_request>, accept_response},
    {after_init<ble_command_set_device_name_request>, accept_response},
}};
