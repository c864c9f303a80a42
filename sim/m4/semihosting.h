#pragma once

namespace sim::semihosting {

/// Ends the emulator, with the exit status 0 or 1.
[[noreturn]] void exit(bool success);

} // namespace sim::semihosting
