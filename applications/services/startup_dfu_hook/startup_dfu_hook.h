/// Shows on the status light that the user is asking for a firmware update.
#pragma once

/// If Start/Pause is held at power-up, the light blinks orange. After three seconds it turns red,
/// and stays so until the host synchronises. The hook itself never waits for the host.
void startup_dfu_hook_on_system_start();
