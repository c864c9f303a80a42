/// The factory's shell for calibrating the Wi-Fi radio while it transmits.
#pragma once

#include "lib/cli/cli_command.h"

void wifi_calibration_command(PipeSide* pipe, KovaString* args, void* context);
