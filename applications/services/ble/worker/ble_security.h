/// The one bond: its record, its place in storage, and the radio's resolving of its phone's
/// address.
#pragma once

#include "platform/radio/records/ble.h"

/// Stored byte for byte. Its halves are the radio's own events from the pairing. One of zeros holds
/// no bond.
struct BleSecurityData {
    RsiBleSecurityKeysEvent irk;
    RsiBleEncryptionEvent ltk;
};
static_assert(sizeof(BleSecurityData) == 116);

/// The half of a record that says who the phone is.
const RsiBleSecurityKeysEvent& ble_security_get_rpa_data(const BleSecurityData* data);
void ble_security_set_rpa_data(BleSecurityData* data, const RsiBleSecurityKeysEvent& keys);

/// The half that holds the key with which its link is encrypted.
const RsiBleEncryptionEvent& ble_security_get_pairing_data(const BleSecurityData* data);
void ble_security_set_pairing_data(BleSecurityData* data, const RsiBleEncryptionEvent& encryption);

/// Loads the stored bond into a record of zeros. Returns true if there is one and the radio has
/// taken its keys.
[[nodiscard]] bool ble_security_init(BleSecurityData* data);

[[nodiscard]] bool ble_security_save_data(const BleSecurityData* data);

/// Clears the record, and returns whether one was removed from storage.
[[nodiscard]] bool ble_security_delete_data(BleSecurityData* data);

/// Whether the record holds a bond.
bool ble_security_rpa_present(const BleSecurityData* data);

/// Have the radio resolve the bonded phone's private addresses, or nobody's. It must not be
/// advertising.
[[nodiscard]] bool ble_security_rpa_enable(const BleSecurityData* data);
[[nodiscard]] bool ble_security_rpa_disable();
