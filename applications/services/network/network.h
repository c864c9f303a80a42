/// The start of the IP stack.
#pragma once

/// The record appears once the stack's thread runs. Its object is a null Network.
inline constexpr char RECORD_NETWORK[] = "network";

struct Network;

/// The start hook: starts the stack and creates the record.
void network_on_system_start();

/// Prepares the calling thread for using the stack, which on this platform takes nothing. Calls
/// into the stack are made under its core lock (LOCK_TCPIP_CORE).
void network_init_current_thread(Network* network);
