// The values that pass between the GATT services and the phone.

#include <algorithm>

#include "applications/services/ble/worker/ble_worker_i.h"
#include "lib/ble_gatt/ble_gatt.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "platform/radio/rsi_ble_gap.h"

namespace {

constexpr auto& TAG = kBleWorkerTag;

constexpr uint8_t kAttributeConfig = 0x10;

/// Where the client configuration of "Uart Tx" lies if the host registers the services in order.
constexpr uint16_t kUartTxCccdHandle = 29;

/// Longer than the longest connection interval. The host's commands wait meanwhile.
constexpr KovaWait kIndicationTimeout = 5000;

constexpr uint8_t kNotifyBufferMode = 1;
constexpr uint8_t kNotifyBufferCount = 1;

std::span<const uint8_t> at_most(std::span<const uint8_t> data, size_t size) {
    return data.first(std::min(data.size(), size));
}

void set_local_value(uint16_t handle, std::span<const uint8_t> data) {
    if(const sl_status_t status =
           rsi_ble_set_local_att_value(handle, at_most(data, kRsiBleMaxValueSize))) {
        KOVA_LOG_W(TAG, "Send fail %08lX", status);
    }
}

/// For what the radio answers reads with, while the phone is sent the value in other pieces.
void keep_local_value(uint16_t handle, std::span<const uint8_t> data) {
    if(const sl_status_t status =
           rsi_ble_set_local_att_value_silently(handle, at_most(data, kRsiBleMaxValueSize))) {
        KOVA_LOG_W(TAG, "Send fail %08lX", status);
    }
}

bool indicate(BleWorker* worker, uint16_t handle, std::span<const uint8_t> chunk) {
    // The end of an earlier connection may have left the semaphore given. If not, it is as we want.
    (void)kova_semaphore_acquire(worker->indication_sem, 0);

    sl_status_t status = rsi_ble_indicate_value(worker->remote_dev_address, handle, chunk);
    if(status == kSlStatusOk &&
       kova_semaphore_acquire(worker->indication_sem, kIndicationTimeout) != KovaStatusOk) {
        status = kSlStatusTimeout;
    }
    if(status != kSlStatusOk) {
        KOVA_LOG_W(TAG, "Indicate fail %08lX", status);
        rsi_ble_disconnect(worker->remote_dev_address);
    }
    return status == kSlStatusOk;
}

/// Returns false if the phone is gone, or going.
bool ble_worker_send_chunk(BleWorker* worker, uint16_t handle, std::span<const uint8_t> chunk,
                           uint8_t cccd_value) {
    if(!worker->connected) return false;
    if(cccd_value & kRsiBleIndicationsOn) return indicate(worker, handle, chunk);
    set_local_value(handle, chunk);
    return true;
}

void answer_write(const BleWorker* worker, uint8_t error = 0) {
    if(const sl_status_t status = rsi_ble_gatt_write_response(worker->remote_dev_address, error)) {
        KOVA_LOG_W(TAG, "Recv fail %08lX", status);
    }
}

/// What has become of a phone's write.
enum class Written : uint8_t {
    ForTheHost,
    Subscription,
    WrongLength,
};

Written store_write(BleWorker* worker, const BleServiceEntry& entry,
                    const RsiBleWriteEvent& event) {
    const kova::LockGuard lock{entry.service->service_lock};
    BleCharacteristicObject* characteristic = &entry.service->chars[entry.char_index];
    const std::span value = at_most(event.value, event.length);

    if(ble_characteristic_is_cccd_handle(characteristic, event.handle)) {
        ble_characteristic_set_cccd_value(characteristic, value.empty() ? 0 : value.front());
        if(event.handle == kUartTxCccdHandle) KOVA_LOG_W(TAG, "Subscribed!");
        return Written::Subscription;
    }
    if(!ble_characteristic_size_fits(value.size(),
                                     ble_characteristic_get_max_data_size(characteristic))) {
        KOVA_LOG_W(TAG, "Ignoring a write of %zu bytes to %s", value.size(),
                   ble_characteristic_get_config(characteristic)->name);
        // The radio has taken it for the value that it answers reads with.
        set_local_value(event.handle, ble_characteristic_get_data(characteristic));
        return Written::WrongLength;
    }
    ble_characteristic_set_data(characteristic, value);
    // The host's value may have reached the radio while the write waited for the service, and
    // what the host is about to receive must also be what phones read.
    set_local_value(event.handle, value);
    worker->unconfirmed_handle = event.handle;
    return Written::ForTheHost;
}

void handle_write_request(BleWorker* worker, const RsiBleWriteEvent& event) {
    const std::optional entry = worker->service_dict.find(event.handle);
    if(!entry) {
        KOVA_LOG_W(TAG, "Not found: %04X", event.handle);
        return answer_write(worker);
    }

    kova_check(kova_semaphore_acquire(worker->receive_sem, KovaWaitForever) == KovaStatusOk);
    const Written written = store_write(worker, *entry, event);
    if(written == Written::ForTheHost) return ble_service_enqueue_run(entry->service);
    // Success would have the phone believe that the value was kept.
    answer_write(worker, written == Written::WrongLength ? kRsiBleInvalidValueLength : 0);
    // A phone that has left meanwhile has had it given back, on the radio's thread.
    (void)kova_semaphore_release(worker->receive_sem);
}

} // namespace

void BleServiceEntryDict::add(BleServiceObject* service) {
    kova_assert(count_ < services_.size());
    services_[count_] = service;
    ++count_;
}

std::optional<BleServiceEntry> BleServiceEntryDict::find(uint16_t handle) const {
    for(BleServiceObject* service : services()) {
        for(const BleCharacteristicObject& characteristic : service->chars) {
            if(handle == ble_characteristic_get_handle(&characteristic) ||
               ble_characteristic_is_cccd_handle(&characteristic, handle)) {
                return BleServiceEntry{
                    service, ble_characteristic_get_config(&characteristic)->intercom_index};
            }
        }
    }
    return std::nullopt;
}

bool ble_worker_register_service(BleServiceObject* service) {
    RsiBleService added;
    if(rsi_ble_add_service(ble_prepare_uuid(service->config->uuid), &added) != kSlStatusOk) {
        return false;
    }
    service->handle = added.start_handle;

    BleGattBuilder builder{added};
    for(BleCharacteristicObject& characteristic : service->chars) {
        const BleCharacteristicDescriptor& descriptor =
            *ble_characteristic_get_config(&characteristic);
        const std::span value =
            at_most(ble_characteristic_get_data(&characteristic), kRsiBleMaxValueSize);
        BleGattHandles handles;
        if(const sl_status_t status =
               builder.add({ble_prepare_uuid(descriptor.uuid), descriptor.char_properties,
                            kAttributeConfig, value, descriptor.security_permissions},
                           &handles)) {
            KOVA_LOG_W(TAG, "Status: %04lX", status);
            return false;
        }
        ble_characteristic_set_handle(&characteristic, handles.value);
        ble_characteristic_set_cccd_handle(&characteristic, handles.cccd);
    }
    service->registered = true;
    ble_worker_instance->service_dict.add(service);
    return true;
}

void ble_worker_send(uint16_t handle, std::span<const uint8_t> data, uint8_t cccd_value) {
    BleWorker* worker = ble_worker_instance;

    // A value that nobody is sent goes to the radio in one piece.
    if(!(cccd_value & (kRsiBleNotificationsOn | kRsiBleIndicationsOn))) {
        return set_local_value(handle, data);
    }
    for(std::span rest = data; !rest.empty();) {
        const std::span chunk = at_most(rest, worker->max_payload_size);
        if(!ble_worker_send_chunk(worker, handle, chunk, cccd_value)) break;
        rest = rest.subspan(chunk.size());
    }
    // Each chunk has replaced the value in the radio, and a read, now or in a later connection, is
    // to find the host's whole value.
    keep_local_value(handle, data);
}

void ble_worker_receive_confirm(uint16_t handle) {
    BleWorker* worker = ble_worker_instance;
    if(!worker->unconfirmed_handle.compare_exchange_strong(handle, 0)) {
        KOVA_LOG_W(TAG, "Ignoring a confirmation that no write waits for");
        return;
    }
    answer_write(worker);
    // The end of the connection may have given it back first.
    (void)kova_semaphore_release(worker->receive_sem);
}

void ble_worker_handle_write(BleWorker* worker) {
    // A phone that does not wait for its answer must not change the event between check and use.
    const RsiBleWriteEvent event = [&] {
        const kova::CriticalSection section;
        return worker->app_ble_write_event;
    }();

    switch(event.pkt_type) {
    case kRsiBleWriteRequest:
        return handle_write_request(worker, event);
    case kRsiBleWriteCommand:
        return KOVA_LOG_W(TAG, "CMD event");
    case kRsiBleNotification:
        return KOVA_LOG_W(TAG, "Notification event");
    case kRsiBleIndication:
        return KOVA_LOG_W(TAG, "Indication event");
    }
}

void ble_worker_handle_mtu(BleWorker* worker) {
    const uint16_t mtu = worker->app_ble_mtu_event.mtu_size;
    KOVA_LOG_I(TAG, "MTU size received from remote device(%s) is %u",
               worker->str_remote_address.data(), mtu);
    worker->max_payload_size =
        std::clamp(mtu, kRsiBleDefaultMtu, kRsiBleMaxMtu) - kRsiBleAttHeaderSize;
    KOVA_LOG_I(TAG, "Max payload size: %u", worker->max_payload_size.load());

    if(const sl_status_t status = rsi_ble_set_wo_resp_notify_buf_info(
           worker->remote_dev_address, kNotifyBufferMode, kNotifyBufferCount)) {
        KOVA_LOG_W(TAG, "Failed to set the buffer configuration mode, error: 0x%08lx", status);
        return;
    }
    KOVA_LOG_I(TAG,
               "Buffer configuration done for notify and set_att cmds buf mode = %d , "
               "max buff count =%d",
               kNotifyBufferMode, kNotifyBufferCount);
}

void ble_worker_reset_gatt(BleWorker* worker) {
    for(BleServiceObject* service : worker->service_dict.services()) {
        const kova::LockGuard lock{service->service_lock};
        for(BleCharacteristicObject& characteristic : service->chars) {
            ble_characteristic_set_cccd_value(&characteristic, 0);
        }
    }
    worker->max_payload_size = kBleDefaultPayloadSize;
    worker->unconfirmed_handle = 0;
    // Given already unless a write was waiting for its answer.
    (void)kova_semaphore_release(worker->receive_sem);
}
