/// Signs for the host's TLS sessions, with keys that never leave the device.
#pragma once

#include <cstdint>

/// The body of the thread "TlsCryptoServer".
int32_t tls_crypto_server_init(void* context);
