/// The chip information report, which the host gets once at each start.
#pragma once

/// The start hook. It returns when the link has taken the last property.
void sl_info_on_system_start();
