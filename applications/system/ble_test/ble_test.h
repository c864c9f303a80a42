/// The laboratory's shell for the Bluetooth radio's direct test mode.
#pragma once

#include "lib/cli/cli_command.h"

void ble_test_command(PipeSide* pipe, KovaString* args, void* context);
