/// The device's own IPv6 interface, and the bridge that gives all other traffic to the host.
#pragma once

#include "applications/services/wifi/wifi_i.h"

/// Creates the interface, once. Until then frames from the air are dropped.
void wifi_net_tcpip_init(Wifi* wifi, const SlMacAddress* address);

/// Brings the interface up, and waits up to five seconds for its link-local address.
void wifi_net_tcpip_netif_up(Wifi* wifi);

void wifi_net_tcpip_netif_down(Wifi* wifi);

/// The service whose interface exists, or null. Any thread may ask.
Wifi* wifi_net_instance();

/// Sends a frame from the host to the air. It runs on the link's receive thread.
void wifi_net_intercom_rx_callback(const void* data, size_t size, void* context);
