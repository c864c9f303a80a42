/// For threads that call into the IP stack.
#pragma once

#include "lwip/tcpip.h"

/// Holds the stack's core lock for its lifetime. The stack's own callbacks already run under it.
class [[nodiscard]] LwipCoreLock {
public:
    LwipCoreLock() { LOCK_TCPIP_CORE(); }
    ~LwipCoreLock() { UNLOCK_TCPIP_CORE(); }

    LwipCoreLock(const LwipCoreLock&) = delete;
    LwipCoreLock& operator=(const LwipCoreLock&) = delete;
};
