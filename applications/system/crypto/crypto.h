/// The factory's command for provisioning and inspecting the key store.
///
/// Every result ends with the line "RET: 0" or "RET: 1", for the scripts that drive it.
#pragma once

#include "lib/cli/cli_command.h"

void crypto_command(PipeSide* pipe, KovaString* args, void* context);
