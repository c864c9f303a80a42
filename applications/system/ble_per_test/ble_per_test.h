/// The laboratory's shell for measuring the Bluetooth radio's packet error rate.
#pragma once

#include "lib/cli/cli_command.h"

void ble_per_test_command(PipeSide* pipe, KovaString* args, void* context);
