/// Text that has come over the air, made fit for the operator's terminal.
#pragma once

#include <string_view>

#include "lib/kova/core/owned.h"
#include "lib/kova/core/string.h"

namespace lab {

/// Every byte of `text`, however many NULs it holds: printable ASCII as it is, and each other byte,
/// the backslash among them, as \xNN. So whoever sent it can neither move nor clear the screen, nor
/// pass off a line of it as one of ours.
kova::Owned<KovaString> escaped(std::string_view text);

} // namespace lab
