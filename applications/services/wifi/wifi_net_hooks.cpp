// The hooks through which the radio's network manager starts and stops an interface.

#include "applications/services/wifi/wifi_net.h"
#include "platform/radio/sl_net.h"

namespace {

constexpr uint32_t kJoinTimeoutMs = 120000;

} // namespace

sl_status_t sl_net_wifi_client_init(SlNetInterface,
                                    const sl_wifi_device_configuration_t* configuration, void*,
                                    SlNetEventHandler) {
    return sl_wifi_init(configuration, nullptr, sl_wifi_default_event_handler);
}

sl_status_t sl_net_wifi_client_deinit(SlNetInterface) {
    return sl_wifi_deinit();
}

sl_status_t sl_net_wifi_client_up(SlNetInterface, uint8_t profile_id) {
    // A start that failed half-way leaves a running radio without an interface.
    Wifi* wifi = wifi_net_instance();
    if(!wifi) return kSlStatusNotInitialized;

    sl_net_wifi_client_profile_t profile = {};
    sl_status_t status = sl_net_get_profile(kSlNetWifiClientInterface, profile_id, &profile);
    if(status != kSlStatusOk) return status;

    status = sl_wifi_connect(kSlWifiClientInterface, &profile.config, kJoinTimeoutMs);
    if(status != kSlStatusOk) return status;

    wifi_net_tcpip_netif_up(wifi);
    return kSlStatusOk;
}

sl_status_t sl_net_wifi_client_down(SlNetInterface) {
    Wifi* wifi = wifi_net_instance();
    if(!wifi) return kSlStatusNotInitialized;

    // The interface goes down only once the radio has left, so that a refusal leaves both, and the
    // state that the host is told, as they were.
    const sl_status_t status = sl_wifi_disconnect(kSlWifiClientInterface);
    if(status == kSlStatusOk) wifi_net_tcpip_netif_down(wifi);
    return status;
}

sl_status_t sl_net_wifi_ap_init(SlNetInterface, const sl_wifi_device_configuration_t*, void*,
                                SlNetEventHandler) {
    return kSlStatusNotSupported;
}

sl_status_t sl_net_wifi_ap_deinit(SlNetInterface) {
    return kSlStatusNotSupported;
}

sl_status_t sl_net_wifi_ap_up(SlNetInterface, uint8_t) {
    return kSlStatusNotSupported;
}

sl_status_t sl_net_wifi_ap_down(SlNetInterface) {
    return kSlStatusNotSupported;
}
