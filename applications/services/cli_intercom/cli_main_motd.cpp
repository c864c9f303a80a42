#include <cstdio>

#include "applications/services/cli_intercom/cli_intercom_i.h"
#include "lib/version/version.h"

void cli_main_motd(void*) {
    printf("\x1b[38;2;255;130;0m\r\n"
           "\x1b[97mWelcome to QELO Pad \x1b[93m917\x1b[97m Command Line Interface!\r\n"
           "Read the manual: [insert docs link here]\r\n"
           "Run `help` or `?` to list available commands\r\n"
           "\r\n\x1b[0m");

    const Version* const version = version_get();
    printf("Firmware version: %s %s (%s%s built on %s)\r\n", version_get_gitbranch(version),
           version_get_version(version), version_get_githash(version),
           version_get_dirty_flag(version) ? "-dirty" : "", version_get_builddate(version));
}
