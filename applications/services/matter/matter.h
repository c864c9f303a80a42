/// The Matter service: starts the node, and joins its light and its commissioning to the host.
#pragma once

#include <cstdint>

/// The body of the thread "MatterSrv", which becomes the Matter stack's event loop. The node runs
/// only if the host sends its Initialization frame within five seconds of the channel's opening.
int32_t matter_srv(void* context);
