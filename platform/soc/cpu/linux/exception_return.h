#pragma once

namespace cpu {

/// Leaves the active handler. The kernel's port needs it for a new task, which starts inside PendSV
/// but has no handler's frame to return through.
void return_to_thread_mode();

} // namespace cpu
