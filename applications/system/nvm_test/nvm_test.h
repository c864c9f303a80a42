/// The laboratory's shell for reading, writing, testing and erasing the object store.
#pragma once

#include "lib/cli/cli_command.h"

void nvm_test_command(PipeSide* pipe, KovaString* args, void* context);
