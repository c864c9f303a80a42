/// The set-up of mbedTLS on the kernel.
#pragma once

/// Gives mbedTLS its mutexes. PSA Crypto refuses to start before this; hashes, ciphers and curve
/// arithmetic take no mutex and work at any time.
void sl_mbedtls_init();

/// A hook that the firmware defines. It is called when a mutex fails, and must stop the system.
extern "C" void assertEFM(const char* file, int line);
