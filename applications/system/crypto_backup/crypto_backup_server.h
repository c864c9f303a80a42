/// Lets the host save, erase and restore the key store's flash, byte for byte.
#pragma once

/// The start hook. It returns once the link has been synchronised.
void crypto_backup_server_init();
