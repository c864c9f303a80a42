/// What the body of a shell command is, and the helpers that such bodies share.
#pragma once

#include "lib/containers/pipe.h"
#include "lib/kova/core/string.h"

enum CliCommandFlag : uint8_t {
    CliCommandFlagDefault = 0,
    CliCommandFlagParallelSafe = 1 << 0,    ///< Only stored.
    CliCommandFlagInsomniaSafe = 1 << 1,    ///< Only stored.
    CliCommandFlagDontAttachStdio = 1 << 2, ///< The pipe is not its standard input and output.
    CliCommandFlagUseShellThread = 1 << 3,  ///< It gets no thread of its own.
    CliCommandFlagExternal = 1 << 4,        ///< Only stored.
    CliCommandFlagExclusive = 1 << 5,       ///< One shell at a time may run it.
};

constexpr CliCommandFlag operator|(CliCommandFlag left, CliCommandFlag right) {
    return static_cast<CliCommandFlag>(uint8_t{left} | uint8_t{right});
}

/// `args` is the line after its first space. The command may change it, but not keep it.
using CliCommandExecuteCallback = void (*)(PipeSide* pipe, KovaString* args, void* context);

/// Whether a long-running command should stop. Never waits, and uses up one typed byte.
bool cli_is_pipe_broken_or_is_etx_next_char(PipeSide* side);

/// Complains about `arg`, and shows the usage without a line end.
void cli_print_usage(const char* cmd, const char* usage, const char* arg);
