#include "targets/k71/kova_hal/kova_hal_info.h"

#include <algorithm>
#include <array>

#include "lib/formatters/sl_rps/sl_rps.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "lib/version/version.h"
#include "platform/radio/boot_record.h"
#include "platform/radio/rsi_bt.h"
#include "platform/radio/sl_wifi_device.h"

namespace {

constexpr char TAG[] = "KovaHalInfo";

constexpr int kNwpAttempts = 10;

/// A text stays "unknown" until the radio processor has answered for it.
struct KovaHalInfoNwp {
    kova::Owned<KovaString> firmware_version{kova_string_alloc_set_str("unknown")};
    kova::Owned<KovaString> mac_ble{kova_string_alloc_set_str("unknown")};
    kova::Owned<KovaString> mac_wifi{kova_string_alloc_set_str("unknown")};
};

/// The fields that we report of the boot record.
struct KovaHalInfo917Mbr {
    struct Field {
        uint16_t byte;
        uint8_t first_bit;
        uint8_t width;

        unsigned read() const {
            return radio::mapped_boot_record()[byte] >> first_bit & ((1U << width) - 1);
        }
    };

    static constexpr Field ta_secure_boot_enable = {337, 6, 1};
    static constexpr Field ta_anti_roll_back = {337, 7, 1};
    static constexpr Field ta_digital_signature_validation = {338, 0, 1};
    static constexpr Field m4_anti_roll_back = {338, 1, 1};
    static constexpr Field m4_digital_signature_validation = {338, 2, 1};
    static constexpr Field ta_encrypt_firmware = {343, 1, 2};
    static constexpr Field m4_secure_boot_enable = {345, 4, 1};
    static constexpr Field m4_encrypt_firmware = {345, 5, 1};
    static constexpr Field disable_ta_jtag = {351, 4, 1};
    static constexpr Field disable_m4_jtag = {354, 2, 1};
    static constexpr Field disable_m4_access_frm_tass_sec = {354, 4, 1};
    static constexpr Field m4_fw_encryption_mode = {357, 4, 2};
    static constexpr Field mbr_variant = {404, 0, 8};
};

const char* kova_hal_info_get_encryption_mode(unsigned mode) {
    constexpr std::array kNames = {"none", "ctr", "xts"};
    return mode < kNames.size() ? kNames[mode] : "unknown";
}

const char* true_if(unsigned value) {
    return value ? "true" : "false";
}

const char* true_unless(unsigned value) {
    return true_if(!value);
}

struct BootProperty {
    const char* processor;
    const char* name;
    KovaHalInfo917Mbr::Field field;
    const char* (*text)(unsigned value);
};

using Mbr = KovaHalInfo917Mbr;

constexpr BootProperty kBootProperties[] = {
    {"nwp", "antirollback", Mbr::ta_anti_roll_back, true_if},
    {"nwp", "signature", Mbr::ta_digital_signature_validation, true_if},
    {"nwp", "encrypt", Mbr::ta_encrypt_firmware, kova_hal_info_get_encryption_mode},
    {"nwp", "secureboot", Mbr::ta_secure_boot_enable, true_if},
    {"m4", "antirollback", Mbr::m4_anti_roll_back, true_if},
    {"m4", "signature", Mbr::m4_digital_signature_validation, true_if},
    {"m4", "encrypt", Mbr::m4_encrypt_firmware, true_if},
    {"m4", "secureboot", Mbr::m4_secure_boot_enable, true_if},
    {"m4", "encryptionmode", Mbr::m4_fw_encryption_mode, kova_hal_info_get_encryption_mode},
    {"m4", "accessfromtass", Mbr::disable_m4_access_frm_tass_sec, true_unless},
    {"m4", "debug", Mbr::disable_m4_jtag, true_unless},
    {"nwp", "debug", Mbr::disable_ta_jtag, true_unless},
};

void format_address(KovaString* out, const SlMacAddress& address) {
    kova_string_printf(out, "%02x:%02x:%02x:%02x:%02x:%02x", address[0], address[1], address[2],
                       address[3], address[4], address[5]);
}

bool kova_hal_info_get_nwp_version(KovaString* out) {
    SlWifiFirmwareVersion reported;
    if(sl_wifi_get_firmware_version(&reported) != kSlStatusOk) return false;

    const SlRpsNwpVersion version = {
        .major = reported.major,
        .minor = reported.minor,
        .patch = reported.patch_number,
        .build = static_cast<uint8_t>(reported.build_number),
        .security = reported.security_version,
        .rom_id = reported.rom_id,
        .chip_id = reported.chip_id,
        .customer_id = reported.customer_id,
    };
    sl_rps_format_nwp_version(out, &version);
    return true;
}

bool kova_hal_info_get_nwp_ble_mac(KovaString* out) {
    SlMacAddress address;
    if(rsi_bt_get_local_device_address(address.data()) != kSlStatusOk) return false;
    std::ranges::reverse(address);
    format_address(out, address);
    return true;
}

bool kova_hal_info_get_nwp_wifi_mac(KovaString* out) {
    SlMacAddress address;
    if(sl_wifi_get_mac_address(kSlWifiClientInterface, &address) != kSlStatusOk) return false;
    format_address(out, address);
    return true;
}

void kova_hal_info_get_nwp(KovaHalInfoNwp& nwp) {
    const kova::Record<void> radio_booted{"wifi"};
    for(int attempt = 0; attempt < kNwpAttempts; ++attempt) {
        if(kova_hal_info_get_nwp_version(nwp.firmware_version.get()) &&
           kova_hal_info_get_nwp_ble_mac(nwp.mac_ble.get()) &&
           kova_hal_info_get_nwp_wifi_mac(nwp.mac_wifi.get())) {
            return;
        }
    }
    KOVA_LOG_E(TAG, "Failed to get NWP info");
}

/// Emits a text under a key of three words, of which the first is always "sl".
void emit(PropertyValueContext* out, const char* subject, const char* name, const char* text) {
    property_value_out(out, nullptr, 3, "sl", subject, name, text);
}

void emit_build(PropertyValueContext* out) {
    const Version* version = version_get();
    uint16_t api_major;
    uint16_t api_minor;
    kova_hal_info_get_api_version(&api_major, &api_minor);

    emit(out, "firmware", "commit", version_get_githash(version));
    property_value_out(out, nullptr, 4, "sl", "firmware", "commit", "dirty",
                       true_if(version_get_dirty_flag(version)));
    emit(out, "firmware", "branch", version_get_gitbranch(version));
    emit(out, "firmware", "version", version_get_version(version));
    emit(out, "firmware", "builddate", version_get_builddate(version));
    property_value_out(out, "%d", 3, "sl", "firmware", "target", version_get_target(version));
    property_value_out(out, "%d", 4, "sl", "firmware", "api", "major", api_major);
    property_value_out(out, "%d", 4, "sl", "firmware", "api", "minor", api_minor);
    property_value_out(out, nullptr, 4, "sl", "firmware", "origin", "fork",
                       version_get_firmware_origin(version));
    property_value_out(out, nullptr, 4, "sl", "firmware", "origin", "git",
                       version_get_git_origin(version));
}

} // namespace

void kova_hal_info_get_api_version(uint16_t* major, uint16_t* minor) {
    *major = 0;
    *minor = 0;
}

void kova_hal_info_get(PropertyValueCallback out, char sep, void* context) {
    const kova::Owned<KovaString> key{kova_string_alloc()};
    const kova::Owned<KovaString> value{kova_string_alloc()};
    PropertyValueContext properties = {key.get(), value.get(), out, sep, false, context};

    KovaHalInfoNwp nwp;
    kova_hal_info_get_nwp(nwp);

    emit_build(&properties);
    emit(&properties, "wifi", "mac", kova_string_get_cstr(nwp.mac_wifi.get()));
    emit(&properties, "ble", "mac", kova_string_get_cstr(nwp.mac_ble.get()));
    emit(&properties, "nwp", "firmware", kova_string_get_cstr(nwp.firmware_version.get()));
    for(const BootProperty& property : kBootProperties) {
        emit(&properties, property.processor, property.name, property.text(property.field.read()));
    }
    properties.last = true;
    property_value_out(&properties, "%02x", 3, "sl", "mbr", "variant", Mbr::mbr_variant.read());
}
