/// The callbacks through which the radio reports on Bluetooth LE. Any of them may be null. Each
/// registration replaces its whole group, and lasts until the radio processor is shut down.
#pragma once

#include "platform/radio/records/ble.h"

/// Runs on the thread "si91x_async_rx_event", and must not call the radio. The record is valid
/// until it returns. The status is zero for success, or else the reason for what has happened.
template <typename Record>
using RsiBleCallback = void (*)(uint16_t status, const Record* event);

struct RsiBleGapCallbacks {
    /// The device never scans, so it gets no reports of either kind.
    RsiBleCallback<RsiBleAdvertisingReport> advertising_report;
    RsiBleCallback<RsiBleAdvertisingReport> directed_advertising_report;
    /// A connection is reported once: here only if `enhanced_connection` is null.
    RsiBleCallback<RsiBleConnectionEvent> connection;
    RsiBleCallback<RsiBleConnectionEvent> enhanced_connection;
    /// Comes whichever side has ended the connection.
    RsiBleCallback<RsiBleDisconnectionEvent> disconnection;
    RsiBleCallback<RsiBlePhyEvent> phy_update;
    RsiBleCallback<RsiBleDataLengthEvent> data_length;
    RsiBleCallback<RsiBleConnectionUpdateEvent> connection_update;
    RsiBleCallback<RsiBlePeerEvent> connection_parameters_request;
};

struct RsiBleGapExtendedCallbacks {
    /// Follows each connection.
    RsiBleCallback<RsiBleFeaturesEvent> remote_features;
};

struct RsiBleSmpCallbacks {
    RsiBleCallback<RsiBlePeerEvent> request;
    /// The phone wants to pair, and waits for `rsi_ble_smp_pair_response`.
    RsiBleCallback<RsiBlePeerEvent> response;
    RsiBleCallback<RsiBlePeerEvent> client_response;
    RsiBleCallback<RsiBlePeerEvent> passkey;
    RsiBleCallback<RsiBlePeerEvent> secure_connections_method;
    RsiBleCallback<RsiBlePeerEvent> failed;
    RsiBleCallback<RsiBleEncryptionEvent> encryption_started;
    /// The phone wants to encrypt, and waits for `rsi_ble_ltk_req_reply`.
    RsiBleCallback<RsiBleLtkRequestEvent> ltk_request;
    RsiBleCallback<RsiBleSecurityKeysEvent> security_keys;
};

struct RsiBleGattCallbacks {
    RsiBleCallback<RsiBlePeerEvent> characteristics_response;
    RsiBleCallback<RsiBlePeerEvent> descriptors_response;
    /// A write request waits for `rsi_ble_gatt_write_response`. Its length is unchecked, and a
    /// characteristic's local value has already been replaced.
    RsiBleCallback<RsiBleWriteEvent> write;
    RsiBleCallback<RsiBlePeerEvent> prepare_write;
    RsiBleCallback<RsiBlePeerEvent> execute_write;
    RsiBleCallback<RsiBleMtuEvent> mtu;
    RsiBleCallback<RsiBleAttributeErrorEvent> error;
    /// Does not come if the connection ends first.
    RsiBleCallback<RsiBlePeerEvent> indication_confirmation;
};

void rsi_ble_gap_register_callbacks(const RsiBleGapCallbacks& callbacks);
void rsi_ble_gap_extended_register_callbacks(const RsiBleGapExtendedCallbacks& callbacks);
void rsi_ble_smp_register_callbacks(const RsiBleSmpCallbacks& callbacks);
void rsi_ble_gatt_register_callbacks(const RsiBleGattCallbacks& callbacks);
