/// The host's end of the shell's channel.
#pragma once

#include "tests/fuzz/bytes.h"

namespace fuzz {

void type(View keys);

/// Ends the session, whatever it is doing, and waits for a new one to show its prompt.
void expect_new_session();

} // namespace fuzz
