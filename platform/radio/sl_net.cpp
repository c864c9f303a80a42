/*
 * Keeps one client profile and one passphrase in static storage, and passes init, deinit, up and
 * down on to the firmware's hook for the client or the access point. Once the radio is up, callers
 * store the two, and a hook can fetch them with sl_net_get_profile and radio::passphrase.
 * sl_net_init asks just for an ordered failure, as it has to work before the radio is up, while
 * the other sl_net_ calls go through radio::admit.
 */
#include "platform/radio/sl_net.h"

#include <algorithm>

#include "platform/radio/driver_i.h"

namespace {

// Empty until the first sl_net_set_profile, which is how sl_net_get_profile knows to answer
// kSlStatusNotFound.
constinit std::optional<sl_net_wifi_client_profile_t> client_profile;
constinit std::array<char, 64> credential = {};
// Kept apart from the bytes because a passphrase of 64 fills the array and leaves no room for a
// NUL.
constinit size_t credential_size = 0;

// Refuses an unknown interface before asking the radio. Callers rely on this: whatever passes and
// is not the client must be the access point.
sl_status_t admit(const char* function, SlNetInterface interface) {
    if(interface != kSlNetWifiClientInterface && interface != kSlNetWifiApInterface) {
        return kSlStatusInvalidParameter;
    }
    return radio::admit(function);
}

bool is_client_profile(SlNetInterface interface, uint8_t profile_id) {
    return interface == kSlNetWifiClientInterface && profile_id == kSlNetProfileId;
}

} // namespace

sl_status_t sl_net_init(SlNetInterface interface,
                        const sl_wifi_device_configuration_t* configuration, void* context,
                        SlNetEventHandler event_handler) {
    if(const std::optional failure = radio::ordered_failure(__func__)) return *failure;
    switch(interface) {
    case kSlNetWifiClientInterface:
        return sl_net_wifi_client_init(interface, configuration, context, event_handler);
    case kSlNetWifiApInterface:
        return sl_net_wifi_ap_init(interface, configuration, context, event_handler);
    }
    return kSlStatusInvalidParameter;
}

sl_status_t sl_net_deinit(SlNetInterface interface) {
    // `__func__` has to be passed from here, as inside the helper it would give the helper's name.
    if(const sl_status_t status = admit(__func__, interface); status != kSlStatusOk) return status;
    return interface == kSlNetWifiClientInterface ? sl_net_wifi_client_deinit(interface)
                                                  : sl_net_wifi_ap_deinit(interface);
}

sl_status_t sl_net_up(SlNetInterface interface, uint8_t profile_id) {
    if(const sl_status_t status = admit(__func__, interface); status != kSlStatusOk) return status;
    return interface == kSlNetWifiClientInterface ? sl_net_wifi_client_up(interface, profile_id)
                                                  : sl_net_wifi_ap_up(interface, profile_id);
}

sl_status_t sl_net_down(SlNetInterface interface) {
    if(const sl_status_t status = admit(__func__, interface); status != kSlStatusOk) return status;
    return interface == kSlNetWifiClientInterface ? sl_net_wifi_client_down(interface)
                                                  : sl_net_wifi_ap_down(interface);
}

sl_status_t sl_net_set_profile(SlNetInterface interface, uint8_t profile_id,
                               const sl_net_wifi_client_profile_t* profile) {
    if(!is_client_profile(interface, profile_id) || !profile) return kSlStatusInvalidParameter;
    if(const sl_status_t status = radio::admit(__func__); status != kSlStatusOk) return status;

    client_profile = *profile;
    return kSlStatusOk;
}

sl_status_t sl_net_get_profile(SlNetInterface interface, uint8_t profile_id,
                               sl_net_wifi_client_profile_t* profile) {
    if(!is_client_profile(interface, profile_id) || !profile) return kSlStatusInvalidParameter;
    if(const sl_status_t status = radio::admit(__func__); status != kSlStatusOk) return status;
    if(!client_profile) return kSlStatusNotFound;

    *profile = *client_profile;
    return kSlStatusOk;
}

sl_status_t sl_net_set_credential(uint32_t credential_id, SlNetCredentialType type,
                                  const void* data, size_t size) {
    if(credential_id != kSlNetCredentialId || type != kSlNetCredentialPsk || !data ||
       size > credential.size()) {
        return kSlStatusInvalidParameter;
    }
    if(const sl_status_t status = radio::admit(__func__); status != kSlStatusOk) return status;

    // Clears the tail of a longer predecessor: 12 bytes stored over 20 would otherwise leave 8 old
    // ones behind.
    credential.fill(0);
    std::copy_n(static_cast<const char*>(data), size, credential.begin());
    credential_size = size;
    return kSlStatusOk;
}

// The view points into the stored array, so a later sl_net_set_credential changes what it shows.
// It need not end in a NUL, and an unknown id gives an empty one.
std::string_view radio::passphrase(uint32_t credential_id) {
    return {credential.data(), credential_id == kSlNetCredentialId ? credential_size : 0};
}
