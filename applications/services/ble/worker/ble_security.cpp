#include "applications/services/ble/worker/ble_security.h"

#include <span>

#include "applications/services/nvm/nvm.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/string.h"
#include "platform/radio/rsi_ble_security.h"
#include "platform/radio/rsi_bt.h"

namespace {

constexpr char TAG[] = "BleSecurity";

constexpr uint32_t kStorageKey = 0x10001;
constexpr uint16_t kAddressLifetimeS = 900;

/// The numbers by which the log tells these calls apart.
enum LoggedCall : int {
    kEnableResolution = 255,
    kSetPrivacyMode = 263,
    kDisableResolution = 278,
};

bool succeeded(LoggedCall call, sl_status_t status) {
    if(status != kSlStatusOk) KOVA_LOG_W(TAG, "line %d -> status: 0x%lx", call, status);
    return status == kSlStatusOk;
}

bool ble_security_key_is_present(const RsiKey& key) {
    return key != RsiKey{};
}

void append_address(KovaString* text, const char* label, const RsiAddress& address) {
    kova_string_cat_printf(text, "%s%s", label, rsi_6byte_dev_address_to_ascii(address).data());
}

void append_number(KovaString* text, const char* label, std::span<const uint8_t> little_endian) {
    kova_string_cat_str(text, label);
    for(auto byte = little_endian.rbegin(); byte != little_endian.rend(); ++byte) {
        kova_string_cat_printf(text, "%02X", *byte);
    }
}

/// Logs everything but the keys themselves.
void ble_security_log_keys(const BleSecurityData* data) {
    const kova::Owned<KovaString> owner{kova_string_alloc()};
    KovaString* text = owner.get();

    const RsiBleSecurityKeysEvent& irk = data->irk;
    kova_string_printf(text, "Dev addr type: %02X", irk.dev_addr_type);
    append_address(text, "\r\nDev addr: ", irk.dev_addr);
    kova_string_cat_printf(text, "\r\nIdentity addr type: %02X", irk.Identity_addr_type);
    append_address(text, "\r\nIdentity addr: ", irk.Identity_addr);
    append_number(text, "\r\nRemote Rand: 0x", irk.remote_rand);
    KOVA_LOG_I(TAG, "Privacy:\r\n%s", kova_string_get_cstr(text));

    const RsiBleEncryptionEvent& ltk = data->ltk;
    kova_string_printf(text, "Encryption: %02X, sc: %02X addr type: %02X", ltk.enabled,
                       ltk.sc_enable, ltk.dev_addr_type);
    append_address(text, "\r\nDev addr: ", ltk.dev_addr);
    kova_string_cat_printf(text, "\r\nLocal EDIV: %04X", ltk.localediv);
    append_number(text, "\r\nLocal Rand: 0x", ltk.localrand);
    KOVA_LOG_I(TAG, "Pairing:\r\n%s", kova_string_get_cstr(text));
}

void ble_security_load_data(BleSecurityData* data) {
    const kova::Record<Nvm> nvm{RECORD_NVM};
    size_t size = 0;
    if(!nvm_exists(nvm, kStorageKey, &size)) {
        KOVA_LOG_W(TAG, "Security data missing");
    } else if(size != sizeof(*data)) {
        KOVA_LOG_W(TAG, "Wrong entity size %d != %d", static_cast<int>(size),
                   static_cast<int>(sizeof(*data)));
    } else if(!nvm_read(nvm, kStorageKey, data, sizeof(*data))) {
        KOVA_LOG_W(TAG, "Failed to read security data");
        *data = {};
    } else {
        ble_security_log_keys(data);
    }
}

bool ble_security_rpa_init(const BleSecurityData* data) {
    if(!ble_security_rpa_present(data)) {
        KOVA_LOG_W(TAG, "IRK not present");
        return false;
    }
    if(const sl_status_t status = rsi_ble_set_local_irk_value(data->irk.local_irk)) {
        KOVA_LOG_W(TAG, "Failed to set IRK: %08lX", status);
        return false;
    }
    if(!ble_security_rpa_enable(data)) {
        KOVA_LOG_W(TAG, "RPA init failed");
        return false;
    }
    KOVA_LOG_I(TAG, "RPA init done");
    return true;
}

} // namespace

const RsiBleSecurityKeysEvent& ble_security_get_rpa_data(const BleSecurityData* data) {
    kova_assert(data);
    return data->irk;
}

void ble_security_set_rpa_data(BleSecurityData* data, const RsiBleSecurityKeysEvent& keys) {
    kova_assert(data);
    data->irk = keys;
}

const RsiBleEncryptionEvent& ble_security_get_pairing_data(const BleSecurityData* data) {
    kova_assert(data);
    return data->ltk;
}

void ble_security_set_pairing_data(BleSecurityData* data, const RsiBleEncryptionEvent& encryption) {
    kova_assert(data);
    data->ltk = encryption;
}

bool ble_security_init(BleSecurityData* data) {
    kova_assert(data);
    ble_security_load_data(data);
    return ble_security_rpa_init(data);
}

bool ble_security_save_data(const BleSecurityData* data) {
    kova_assert(data);
    const bool saved = nvm_write(kova::Record<Nvm>{RECORD_NVM}, kStorageKey, data, sizeof(*data));
    ble_security_log_keys(data);
    return saved;
}

bool ble_security_delete_data(BleSecurityData* data) {
    kova_assert(data);
    *data = {};
    return nvm_delete(kova::Record<Nvm>{RECORD_NVM}, kStorageKey);
}

bool ble_security_rpa_present(const BleSecurityData* data) {
    kova_assert(data);
    return ble_security_key_is_present(data->irk.local_irk);
}

bool ble_security_rpa_enable(const BleSecurityData* data) {
    kova_assert(data);
    uint8_t list_size = 0;
    if(const sl_status_t status = rsi_ble_get_resolving_list_size(&list_size)) {
        KOVA_LOG_W(TAG, "Failed to get resolving list size: 0x%08lx", status);
        return false;
    }
    KOVA_LOG_I(TAG, "Resolving list size: %d", list_size);

    const RsiBleSecurityKeysEvent& keys = data->irk;
    if(const sl_status_t status =
           rsi_ble_resolvlist(kRsiBleResolvlistAdd, keys.Identity_addr_type, keys.Identity_addr,
                              keys.remote_irk, keys.local_irk)) {
        KOVA_LOG_W(TAG, "rsi_ble_resolvlist status: 0x%08lx", status);
        return false;
    }
    return succeeded(kEnableResolution,
                     rsi_ble_set_addr_resolution_enable(true, kAddressLifetimeS)) &&
           succeeded(kSetPrivacyMode,
                     rsi_ble_set_privacy_mode(keys.Identity_addr_type, keys.Identity_addr,
                                              kRsiBleNetworkPrivacy));
}

bool ble_security_rpa_disable() {
    if(!succeeded(kDisableResolution,
                  rsi_ble_set_addr_resolution_enable(false, kAddressLifetimeS))) {
        return false;
    }
    if(const sl_status_t status = rsi_ble_resolvlist(kRsiBleResolvlistClear, 0, {}, {}, {})) {
        KOVA_LOG_W(TAG, "Unable to clear resolvlist %08lX", status);
        return false;
    }
    KOVA_LOG_I(TAG, "RPA disabled");
    return true;
}
