/// Makes the device a Bluetooth peripheral that sends back whatever a phone writes to it, until
/// the user leaves the command's shell.
#pragma once

#include "lib/cli/cli_command.h"

void ble_usart_echo_command(PipeSide* pipe, KovaString* args, void* context);
