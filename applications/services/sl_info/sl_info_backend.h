/// The chip information report, which the host gets once at each start.
#pragma once

/// The start hook. It starts the thread "SlInfo", which sends the report once the host has
/// announced the channel, and ends.
void sl_info_on_system_start();
