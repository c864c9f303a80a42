/// Translation between the host's values and the radio's.
#pragma once

#include "applications/services/wifi/wifi_common.h"
#include "platform/radio/sl_wifi.h"

WifiStatus wifi_decode_sl_status(sl_status_t status);

/// The mode must be below `WifiSecurityModeMax`, which the receive callback has made sure of.
sl_wifi_security_t wifi_encode_security_mode(WifiSecurityMode mode);

/// The value comes from the air, so one that we do not know is just Unsupported.
WifiSecurityMode wifi_decode_security_mode(sl_wifi_security_t security);
