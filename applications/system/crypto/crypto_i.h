/// What the files of the `crypto` command share.
#pragma once

#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"

/// Prints the line that ends a result.
void crypto_command_show_result(bool success);

/// Prints what became of the operation `name` on a key, and then the result.
void crypto_command_show_status(KovaHalCryptoStatus status, const KovaHalCryptoKey* key,
                                const char* name);

/// Stores a random key with the type, id and flags of `key` and, if it has one, its public key.
void crypto_command_generate(KovaHalCryptoKey& key);

/// Stores a random P-256 key, wrapped, with the id and flags of `key`, and with it its public key
/// and a signing request.
void crypto_command_generate_csr(KovaHalCryptoKey& key, const char* subject);
