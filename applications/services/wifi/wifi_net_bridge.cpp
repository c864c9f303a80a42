// Frames between the air and their two users: IPv6 is the device's, and the rest is the host's.

#include <algorithm>
#include <span>

#include "applications/services/wifi/wifi_net.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/toolbox_k71/wire.h"
#include "lwip/prot/ieee.h"
#include "platform/radio/sl_wifi_data.h"

namespace {

constexpr char TAG[] = "WifiNet";

/// Ethernet's minimum, without the check sequence.
constexpr size_t kMinFrameSize = 60;

constexpr uint32_t kWarningIntervalMs = 100;

struct EthernetHeader {
    SlMacAddress destination;
    SlMacAddress source;
    uint16_t type; ///< In network order.
};
static_assert(sizeof(EthernetHeader) == 14);

using Frame = std::span<const uint8_t>;

Frame frame_of(const SlWifiBuffer* buffer) {
    size_t size = 0;
    const uint8_t* data = sl_si91x_host_get_buffer_data(buffer, 0, &size);
    kova_check(size >= kSlWifiDescriptorSize);
    const size_t length = *wire::read_prefix<uint16_t>(data, size);
    return {data + kSlWifiDescriptorSize, std::min(length, size - kSlWifiDescriptorSize)};
}

/// An access point repeats our multicasts to us. While we are probing for the link-local address,
/// our own probe would pass for another owner of it.
bool is_own_probe(const netif& interface, const EthernetHeader& header) {
    return !ip6_addr_ispreferred(netif_ip6_addr_state(&interface, 0)) &&
           std::ranges::equal(header.source, interface.hwaddr) &&
           !std::ranges::equal(header.destination, interface.hwaddr);
}

/// A log line keeps this thread spinning for longer than a frame takes to arrive, and it outranks
/// every service. One line for each frame of a flood would starve the link until its watchdog bit.
void warn_of_dropped_probe() {
    static std::optional<uint32_t> last_warning;
    const uint32_t now = kova_get_tick();
    if(last_warning && now - *last_warning < kova_ms_to_ticks(kWarningIntervalMs)) return;
    last_warning = now;
    KOVA_LOG_W(TAG, "Dropping packet");
}

void wifi_net_tcpip_input(netif& interface, const EthernetHeader& header, Frame frame) {
    if(is_own_probe(interface, header)) {
        warn_of_dropped_probe();
        return;
    }

    const auto size = static_cast<uint16_t>(frame.size());
    pbuf* chain = pbuf_alloc(PBUF_RAW, size, PBUF_POOL);
    if(!chain) return;
    pbuf_take(chain, frame.data(), size);
    if(interface.input(chain, &interface) != ERR_OK) pbuf_free(chain);
}

/// The thread that brings these frames brings the device's own IPv6 too, so it must not wait for a
/// host that has not opened the bridge. Until the host has, nobody is there to take them.
void wifi_net_intercom_input(Wifi* wifi, Frame frame) {
    if(!intercom_channel_await_peer_ready(wifi->intercom_ch_data, 0)) return;
    kova_check(intercom_tx(wifi->intercom_ch_data, frame.data(), frame.size(), KovaWaitForever) ==
               frame.size());
}

} // namespace

sl_status_t sl_si91x_host_process_data_frame(sl_wifi_interface_t, const SlWifiBuffer* buffer) {
    Wifi* wifi = wifi_net_instance();
    if(!wifi) return kSlStatusOk;

    Frame frame = frame_of(buffer);
    std::array<uint8_t, kMinFrameSize> padded;
    if(frame.size() < padded.size()) {
        padded.fill(0);
        std::ranges::copy(frame, padded.begin());
        frame = padded;
    }

    const EthernetHeader header = *wire::read_prefix<EthernetHeader>(frame);
    if(header.type == PP_HTONS(ETHTYPE_IPV6)) {
        wifi_net_tcpip_input(wifi->netif, header, frame);
    } else {
        wifi_net_intercom_input(wifi, frame);
    }
    return kSlStatusOk;
}

void wifi_net_intercom_rx_callback(const void* data, size_t size, void* context) {
    auto* wifi = static_cast<Wifi*>(context);
    kova_assert(wifi);

    const sl_status_t status = sl_wifi_send_raw_data_frame(kSlWifiClientInterface, data, size);
    if(status != kSlStatusOk) {
        ++wifi->drop_count;
        KOVA_LOG_W(TAG, "Dropped packet (%lu total), reason: 0x%lX", wifi->drop_count, status);
    }
}
