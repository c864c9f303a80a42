/// The shell's system commands.
#pragma once

#include "lib/cli/cli_command.h"

void cli_command_device_info(PipeSide* pipe, KovaString* args, void* context);
void cli_command_echo(PipeSide* pipe, KovaString* args, void* context);
void cli_command_uptime(PipeSide* pipe, KovaString* args, void* context);
void cli_command_free(PipeSide* pipe, KovaString* args, void* context);
void cli_command_free_blocks(PipeSide* pipe, KovaString* args, void* context);

/// `top [interval]` shows the threads every `interval` milliseconds until Ctrl+C; once for 0.
void cli_command_top(PipeSide* pipe, KovaString* args, void* context);

/// `log [level]` shows the log until Ctrl+C, and keeps `level` in force for that long.
void cli_command_log(PipeSide* pipe, KovaString* args, void* context);
