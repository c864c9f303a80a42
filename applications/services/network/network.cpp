#include "applications/services/network/network.h"

#include "lib/kova/core/check.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/semaphore.h"
#include "lwip/tcpip.h"

namespace {

// Runs in the stack's thread.
void network_tcpip_init_done_callback(void* argument) {
    kova_assert(argument);
    kova_check(kova_semaphore_release(static_cast<KovaSemaphore*>(argument)) == KovaStatusOk);
}

} // namespace

void network_on_system_start() {
    const kova::Owned<KovaSemaphore> started{kova_semaphore_alloc(1, 0)};
    tcpip_init(network_tcpip_init_done_callback, started.get());
    kova_check(kova_semaphore_acquire(started.get(), KovaWaitForever) == KovaStatusOk);
    kova_record_create(RECORD_NETWORK, nullptr);
}

void network_init_current_thread(Network*) {}
