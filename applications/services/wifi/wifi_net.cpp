#include "applications/services/wifi/wifi_net.h"

#include <algorithm>
#include <atomic>

#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lwip/ethip6.h"
#include "lwip/prot/ethernet.h"
#include "lwip/tcpip.h"
#include "platform/radio/sl_wifi_data.h"
#include "targets/k71/lwip/lwip_glue.h"

namespace {

constexpr char TAG[] = "WifiNet";

constexpr uint16_t kMtu = 1500;
constexpr int kAddressTimeoutMs = 5000;

constinit std::atomic<Wifi*> instance = nullptr;

void wifi_net_tcpip_unlock(Wifi* wifi) {
    kova_check(kova_semaphore_release(wifi->tcpip_lock) == KovaStatusOk);
}

/// Runs a job in the stack's thread, and waits until it is done.
template <typename Job>
void wifi_net_tcpip_callback(Wifi* wifi, const Job& job) {
    struct Call {
        Wifi* wifi;
        const Job& job;
    } call{wifi, job};

    const auto run = [](void* argument) {
        const Call& posted = *static_cast<Call*>(argument);
        posted.job();
        wifi_net_tcpip_unlock(posted.wifi);
    };
    kova_check(tcpip_callback(run, &call) == ERR_OK);
    kova_check(kova_semaphore_acquire(wifi->tcpip_lock, KovaWaitForever) == KovaStatusOk);
}

// Runs in whichever thread holds the stack's core lock, which also guards the buffer.
err_t wifi_net_tcpip_output_callback(netif*, pbuf* frame) {
    static std::array<uint8_t, SIZEOF_ETH_HDR + kMtu> buffer;
    const void* data = pbuf_get_contiguous(frame, buffer.data(), buffer.size(), frame->tot_len, 0);
    if(!data) return ERR_IF;

    const sl_status_t status =
        sl_wifi_send_raw_data_frame(kSlWifiClientInterface, data, frame->tot_len);
    return status == kSlStatusOk ? ERR_OK : ERR_IF;
}

err_t wifi_net_tcpip_netif_init_callback(netif* interface) {
    kova_assert(interface);
    interface->name[0] = 'W';
    interface->name[1] = 'L';
    interface->output_ip6 = ethip6_output;
    interface->linkoutput = wifi_net_tcpip_output_callback;
    interface->mtu = kMtu;
    interface->flags = NETIF_FLAG_BROADCAST | NETIF_FLAG_ETHARP | NETIF_FLAG_IGMP | NETIF_FLAG_MLD6;
    return ERR_OK;
}

// Runs in the stack's thread, whichever of the addresses has changed.
void wifi_net_tcpip_netif_status_callback(netif* interface) {
    kova_assert(interface);
    const uint8_t state = netif_ip6_addr_state(interface, 0);
    KOVA_LOG_D(TAG, "Netif ipv6 addr status changed: 0x%02x", state);

    if(ip6_addr_isvalid(state)) {
        KOVA_LOG_D(TAG, "IPv6 address is valid");
    } else if(state == IP6_ADDR_DUPLICATED) {
        KOVA_LOG_W(TAG, "Duplicate IPv6 address detected (possible false positive)");
    } else {
        return;
    }
    // A second report before anyone has waited finds it given already.
    (void)kova_semaphore_release(wifi_net_instance()->ipv6_ready_semaphore);
}

void set_status_callback(Wifi* wifi, netif_status_callback_fn callback) {
    const LwipCoreLock lock;
    netif_set_status_callback(&wifi->netif, callback);
}

} // namespace

Wifi* wifi_net_instance() {
    return instance;
}

void wifi_net_tcpip_init(Wifi* wifi, const SlMacAddress* address) {
    kova_check(!instance);
    kova_assert(address);

    wifi_net_tcpip_callback(wifi, [&] {
        kova_check(
            netif_add(&wifi->netif, nullptr, wifi_net_tcpip_netif_init_callback, tcpip_input));
        netif_set_default(&wifi->netif);
        wifi->netif.hwaddr_len = ETH_HWADDR_LEN;
        std::ranges::copy(*address, wifi->netif.hwaddr);
    });
    // Only now may the radio's thread find the interface.
    instance = wifi;
}

void wifi_net_tcpip_netif_up(Wifi* wifi) {
    set_status_callback(wifi, wifi_net_tcpip_netif_status_callback);
    wifi_net_tcpip_callback(wifi, [&] {
        netif_set_up(&wifi->netif);
        netif_set_link_up(&wifi->netif);
        netif_set_ip6_autoconfig_enabled(&wifi->netif, 1);
        netif_create_ip6_linklocal_address(&wifi->netif, 1);
        // The address has just become tentative again. Any signal so far was about the last
        // network. If there was none, it is as we want.
        (void)kova_semaphore_acquire(wifi->ipv6_ready_semaphore, 0);
    });
    const KovaStatus status = kova_semaphore_acquire(wifi->ipv6_ready_semaphore, kAddressTimeoutMs);
    set_status_callback(wifi, nullptr);

    if(status == KovaStatusErrorTimeout) {
        KOVA_LOG_W(TAG, "IPv6 configuration failed in %d ms, continuing anyway", kAddressTimeoutMs);
    } else if(status != KovaStatusOk) {
        kova_crash();
    }

    char text[IP6ADDR_STRLEN_MAX];
    KOVA_LOG_I(TAG, "IPv6 link-local addr: %s",
               ip6addr_ntoa_r(netif_ip6_addr(&wifi->netif, 0), text, sizeof(text)));
}

void wifi_net_tcpip_netif_down(Wifi* wifi) {
    wifi_net_tcpip_callback(wifi, [&] {
        netif_set_link_down(&wifi->netif);
        netif_set_down(&wifi->netif);
    });
}
