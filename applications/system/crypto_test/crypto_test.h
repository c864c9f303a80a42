/// The laboratory's shell of self-tests for the crypto engine and for PSA Crypto.
#pragma once

#include "lib/cli/cli_command.h"

void crypto_test_command(PipeSide* pipe, KovaString* args, void* context);
