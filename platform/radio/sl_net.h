/// The network manager: it keeps the profile and the passphrase, and leaves the work on an
/// interface to the firmware's hooks. All but sl_net_init are refused while the radio is down.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/radio/sl_wifi.h"

enum SlNetInterface : uint8_t {
    kSlNetWifiClientInterface = 8,
    kSlNetWifiApInterface = 16,
};

/// There is room for one profile and one credential, and these are their ids.
inline constexpr uint8_t kSlNetProfileId = 0;
inline constexpr uint32_t kSlNetCredentialId = 1;

enum SlNetCredentialType : uint8_t {
    kSlNetCredentialPsk = 1,
};

struct sl_net_wifi_client_profile_t {
    SlWifiClientConfiguration config;
};

using SlNetEventHandler = sl_status_t (*)(uint32_t event, sl_status_t status, const void* data,
                                          uint32_t size);

sl_status_t sl_net_init(SlNetInterface interface,
                        const sl_wifi_device_configuration_t* configuration, void* context,
                        SlNetEventHandler event_handler);
sl_status_t sl_net_deinit(SlNetInterface interface);
sl_status_t sl_net_up(SlNetInterface interface, uint8_t profile_id);
sl_status_t sl_net_down(SlNetInterface interface);

sl_status_t sl_net_set_profile(SlNetInterface interface, uint8_t profile_id,
                               const sl_net_wifi_client_profile_t* profile);
sl_status_t sl_net_get_profile(SlNetInterface interface, uint8_t profile_id,
                               sl_net_wifi_client_profile_t* profile);

/// Keeps a passphrase of at most 64 bytes.
sl_status_t sl_net_set_credential(uint32_t credential_id, SlNetCredentialType type,
                                  const void* data, size_t size);

/// The hooks, defined by the firmware and called in the thread of the matching call above.
sl_status_t sl_net_wifi_client_init(SlNetInterface interface,
                                    const sl_wifi_device_configuration_t* configuration,
                                    void* context, SlNetEventHandler event_handler);
sl_status_t sl_net_wifi_client_deinit(SlNetInterface interface);
sl_status_t sl_net_wifi_client_up(SlNetInterface interface, uint8_t profile_id);
sl_status_t sl_net_wifi_client_down(SlNetInterface interface);

sl_status_t sl_net_wifi_ap_init(SlNetInterface interface,
                                const sl_wifi_device_configuration_t* configuration, void* context,
                                SlNetEventHandler event_handler);
sl_status_t sl_net_wifi_ap_deinit(SlNetInterface interface);
sl_status_t sl_net_wifi_ap_up(SlNetInterface interface, uint8_t profile_id);
sl_status_t sl_net_wifi_ap_down(SlNetInterface interface);
