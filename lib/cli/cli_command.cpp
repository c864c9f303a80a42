#include "lib/cli/cli_command.h"

#include <cstdio>

#include "lib/cli/cli_ansi.h"
#include "lib/kova/core/check.h"

bool cli_is_pipe_broken_or_is_etx_next_char(PipeSide* side) {
    if(pipe_state(side) == PipeStateBroken) return true;
    return pipe_bytes_available(side) != 0 && getchar() == CliKeyETX;
}

void cli_print_usage(const char* cmd, const char* usage, const char* arg) {
    kova_check(cmd && usage && arg);
    printf("%s: illegal option -- %s\r\nusage: %s %s", cmd, arg, cmd, usage);
}
