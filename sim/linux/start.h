#pragma once

namespace sim::board {

/// Makes `state_folder` if it is missing, and holds the processor in reset: the first `run` calls
/// `entry`, which never returns.
void power_on(const char* state_folder, void (*entry)());

} // namespace sim::board
