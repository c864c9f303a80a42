/// The one bond: its record, its place in storage, and the radio's resolving of its phone's
/// address.
#pragma once

#include "platform/radio/records/ble.h"

/// Stored byte for byte. Its halves are the radio's own events from the pairing.
struct BleSecurityData {
    RsiBleSecurityKeysEvent irk;
    RsiBleEncryptionEvent ltk;
};
static_assert(sizeof(BleSecurityData) == 116);

/// Loads the stored bond into a record of zeros. Returns true if there is one and the radio has
/// taken its keys.
bool ble_security_init(BleSecurityData* data);

bool ble_security_save_data(const BleSecurityData* data);

/// Clears the record, and returns whether one was removed from storage.
bool ble_security_delete_data(BleSecurityData* data);

/// Whether the record holds a bond.
bool ble_security_rpa_present(const BleSecurityData* data);

/// Have the radio resolve the bonded phone's private addresses, or nobody's. It must not be
/// advertising.
bool ble_security_rpa_enable(const BleSecurityData* data);
bool ble_security_rpa_disable();
