/*
 * Passes the simulated radio's Bluetooth events on to the callbacks that the application has
 * registered. The four registration functions each overwrite one group of a shared table. The
 * listener at the bottom ties `on_event` to the Bluetooth source; it picks a callback from the
 * table by the event's code and calls it with the status and a typed view of the bytes. An event
 * that finds no callback is dropped, not kept for later, so registration has to come before the
 * events that matter.
 */
#include "platform/radio/rsi_ble_events.h"

#include "platform/radio/driver.h"

namespace {

struct Callbacks {
    RsiBleGapCallbacks gap;
    RsiBleGapExtendedCallbacks extended;
    RsiBleSmpCallbacks smp;
    RsiBleGattCallbacks gatt;
};

// Starts with every callback null. `constinit` guarantees that this happens before any dynamic
// initialiser runs, so a registration made during start-up cannot be wiped afterwards.
constinit Callbacks registered = {};

// The code holds two values, the event in its low 16 bits and the status in its high 16:
// 0x00020005 is event 0x0005 with status 0x0002. An event without a case below is ignored.
void on_event(uint32_t code, std::span<const uint8_t> data) {
    // The record type is deduced from the callback's signature, so the length is compared with the
    // very record that this callback reads. Data of any other length is dropped without a report.
    const auto call = [&]<typename Record>(RsiBleCallback<Record> callback) {
        if(callback && data.size() == sizeof(Record)) {
            callback(static_cast<uint16_t>(code >> 16),
                     reinterpret_cast<const Record*>(data.data()));
        }
    };
    const auto& [gap, extended, smp, gatt] = registered;

    // clang-format off
    switch(static_cast<RsiBleEvent>(code & 0xFFFF)) {
        using enum RsiBleEvent;
    case AdvertisingReport:           return call(gap.advertising_report);
    case DirectedAdvertisingReport:   return call(gap.directed_advertising_report);
    case Disconnection:               return call(gap.disconnection);
    case PhyUpdate:                   return call(gap.phy_update);
    case DataLength:                  return call(gap.data_length);
    case ConnectionUpdate:            return call(gap.connection_update);
    case ConnectionParametersRequest: return call(gap.connection_parameters_request);
    case RemoteFeatures:              return call(extended.remote_features);
    case SmpRequest:                  return call(smp.request);
    case SmpResponse:                 return call(smp.response);
    case SmpClientResponse:           return call(smp.client_response);
    case SmpPasskey:                  return call(smp.passkey);
    case SmpMethod:                   return call(smp.secure_connections_method);
    case SmpFailed:                   return call(smp.failed);
    case EncryptionStarted:           return call(smp.encryption_started);
    case LtkRequest:                  return call(smp.ltk_request);
    case SecurityKeys:                return call(smp.security_keys);
    case CharacteristicsResponse:     return call(gatt.characteristics_response);
    case DescriptorsResponse:         return call(gatt.descriptors_response);
    case Write:                       return call(gatt.write);
    case PrepareWrite:                return call(gatt.prepare_write);
    case ExecuteWrite:                return call(gatt.execute_write);
    case Mtu:                         return call(gatt.mtu);
    case AttributeError:              return call(gatt.error);
    case IndicationConfirmation:      return call(gatt.indication_confirmation);
    // Both callbacks take the same record type, so the choice between them can be made before the
    // length check.
    case Connection:
        return call(gap.enhanced_connection ? gap.enhanced_connection : gap.connection);
    }
    // clang-format on
}

const radio::Listener kListener{sim::radio::Source::Bluetooth, on_event, [] { registered = {}; }};

} // namespace

void rsi_ble_gap_register_callbacks(const RsiBleGapCallbacks& callbacks) {
    registered.gap = callbacks;
}

void rsi_ble_gap_extended_register_callbacks(const RsiBleGapExtendedCallbacks& callbacks) {
    registered.extended = callbacks;
}

void rsi_ble_smp_register_callbacks(const RsiBleSmpCallbacks& callbacks) {
    registered.smp = callbacks;
}

void rsi_ble_gatt_register_callbacks(const RsiBleGattCallbacks& callbacks) {
    registered.gatt = callbacks;
}
