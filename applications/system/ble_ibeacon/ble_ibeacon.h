/// Makes the device a connectable iBeacon until the user leaves the command's shell.
#pragma once

#include "lib/cli/cli_command.h"

void ble_ibeacon_command(PipeSide* pipe, KovaString* args, void* context);
