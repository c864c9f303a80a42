/// Stops the system when a received frame, or the arrival of the one behind it, takes over 900 ms.
#pragma once

#include <cstdint>

inline constexpr char RECORD_INTERCOM_WATCHDOG[] = "intercom_watchdog";

struct IntercomWatchdog;

/// Starts the time, or starts it again. Any thread may call these two.
void intercom_watchdog_arm(IntercomWatchdog* instance);
void intercom_watchdog_disarm(IntercomWatchdog* instance);

/// The body of the thread "IntercomWatchdogSrv".
int32_t intercom_watchdog_srv(void* context);
