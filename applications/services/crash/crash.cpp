#include <cstdio>

#include "lib/cli/cli_command.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"

namespace {

/// Time for the last words to cross the link.
constexpr uint32_t kFarewellMs = 20;

} // namespace

void crash_cli_command(PipeSide*, KovaString*, void*) {
    printf("No regrets.");
    fflush(stdout);
    kova_delay_ms(kFarewellMs);
    kova_crash("Crash CLI command invoked");
}
