/// The laboratory's shell for Wi-Fi test transmissions and receive statistics.
#pragma once

#include "lib/cli/cli_command.h"

void wifi_rf_test_command(PipeSide* pipe, KovaString* args, void* context);
