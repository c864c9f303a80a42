/// Boots the radio processor, shuts it down or has it scan, behind the Wi-Fi service's back.
#pragma once

#include "lib/cli/cli_command.h"

void wifi_cli_test_command(PipeSide* pipe, KovaString* args, void* context);
