// The commands that the host gives a GATT service.

#include "applications/services/ble/service/ble_service_i.h"
#include "applications/services/ble/worker/ble_worker.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"

namespace {

constexpr char TAG[] = "BleService917";

/// Nothing if the message holds less data than its header promises.
using Data = std::optional<std::span<const uint8_t>>;

void ble_service_prepare_send_intercom_frame(const BleServiceObject* service,
                                             BleIntercomFrameType type,
                                             BleServiceCommandEnum command, bool result,
                                             std::span<const uint8_t> data) {
    // Not in the service's `frame`, which the receive thread may be filling.
    BleIntercomFrameGeneric frame{{.source = BleIntercomFrameSourceService,
                                   .frame_type = type,
                                   .command = command,
                                   .service_index = service->config->index,
                                   .result = result}};
    frame.assign(data);
    ble_intercom_send(service->intercom_ch, frame);
}

bool reply(const BleServiceObject* service, BleServiceCommandEnum command, bool result) {
    const std::string_view error = kova::view(service->error);
    ble_service_prepare_send_intercom_frame(
        service, BleIntercomFrameTypeResponse, command, result,
        {reinterpret_cast<const uint8_t*>(error.data()), error.size()});
    return result;
}

bool fail(BleServiceObject* service, const char* error) {
    ble_service_set_error(service, "%s", error);
    return false;
}

bool apply(BleServiceObject* service, Data pack, BleServiceExtraAction extra_action) {
    return (pack && ble_service_parse_intercom_service_data(service, *pack, extra_action)) ||
           fail(service, "Failed to parse service data");
}

bool initialise(BleServiceObject* service, Data pack) {
    if(pack && pack->empty()) return fail(service, "Empty init data");
    if(!ble_worker_exists()) return fail(service, "BLE is not initialized");
    if(!ble_worker_has_radio()) return fail(service, "The radio is down");
    return apply(service, pack, nullptr) &&
           (ble_worker_register_service(service) || fail(service, "Failed to register service"));
}

bool ble_service_target_init(BleServiceObject* service, Data pack) {
    // The radio cannot take attributes back, so one that has any of them gets no second try.
    if(service->handle != 0) {
        if(service->registered) kova_string_set_str(service->error, "Already initialized");
        KOVA_LOG_W(TAG, "%s - refusing a second Init", service->config->name);
        return false;
    }
    service->ready = initialise(service, pack);
    KOVA_LOG_I(TAG, "%s - %s", service->config->name, service->ready ? "Ready" : "Not ready");
    return service->ready;
}

void ble_service_update_characteristic_extra_action(const BleCharacteristicObject* characteristic) {
    ble_worker_send(ble_characteristic_get_handle(characteristic),
                    ble_characteristic_get_data(characteristic),
                    ble_characteristic_get_cccd_value(characteristic));
}

bool ble_service_update_request(BleServiceObject* service, Data pack) {
    if(pack && pack->empty()) return fail(service, "Empty data");
    if(!service->registered) return fail(service, "Service is not initialized");
    if(!ble_worker_has_radio()) return fail(service, "The radio is down");
    return apply(service, pack, ble_service_update_characteristic_extra_action);
}

/// The host confirms a value from the phone with a count and the characteristic's index. Only one
/// write waits at a time, so any count above zero means the same.
bool ble_service_update_response(BleServiceObject* service, Data data) {
    if(data && !data->empty() && data->front() == 0) return true;
    if(!data || data->size() < 2 || (*data)[1] >= service->chars.size() || !service->registered) {
        KOVA_LOG_W(TAG, "%s - ignoring a bad confirmation", service->config->name);
        return false;
    }
    ble_worker_receive_confirm(ble_characteristic_get_handle(&service->chars[(*data)[1]]));
    return true;
}

} // namespace

bool ble_service_target_execute(BleServiceObject* service, const BleServiceFrame& frame) {
    if(!frame.result) {
        ble_service_set_error(service, "Error, frame_type: %d, cmd: %d,", frame.type,
                              frame.command);
        return false;
    }

    const Data data = frame.data ? Data{*frame.data} : std::nullopt;
    const bool is_request = frame.type == BleIntercomFrameTypeRequest;
    switch(frame.command) {
    case BleServiceCommandInit:
        return is_request &&
               reply(service, BleServiceCommandInit, ble_service_target_init(service, data));
    case BleServiceCommandRun:
        ble_service_command_handler_run(service);
        return false;
    case BleServiceCommandUpdate:
        if(!is_request) return ble_service_update_response(service, data);
        return reply(service, BleServiceCommandUpdate, ble_service_update_request(service, data));
    default:
        kova_crash("Unknown command");
    }
}

void ble_service_command_handler_run(BleServiceObject* service) {
    ble_service_prepare_send_intercom_frame(service, BleIntercomFrameTypeRequest,
                                            BleServiceCommandUpdate, true,
                                            ble_service_create_intercom_service_data_pack(service));
}
