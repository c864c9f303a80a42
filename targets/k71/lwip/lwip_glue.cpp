// The IP stack's operating-system layer. Everything that it creates lives for the whole run.

#include <algorithm>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/thread.h"
#include "lwip/init.h"
#include "lwip/nd6.h"
#include "lwip/netif.h"
#include "lwip/prot/icmp6.h"
#include "lwip/prot/ip6.h"
#include "lwip/prot/nd6.h"
#include "lwip/sys.h"
#include "targets/k71/kova_hal/kova_hal_random.h"

// The configuration and the hooks below are written for this release line of the stack, and the
// build may be pointed at any copy of it.
static_assert(LWIP_VERSION_MAJOR == 2 && LWIP_VERSION_MINOR == 2, "the IP stack must be lwIP 2.2");

struct ThreadWrapper {
    KovaThread* thread;
    lwip_thread_fn function;
    void* arg;
};

namespace {

/// A mutex will do for the stack's critical sections, since no interrupt calls the stack.
constinit KovaMutex* lwip_protect_mutex = nullptr;

int32_t sys_thread_wrapper(void* context) {
    kova_check(context);
    const auto* wrapper = static_cast<ThreadWrapper*>(context);
    wrapper->function(wrapper->arg);
    return 0;
}

/// Whether this is a neighbour advertisement for an address that the interface is using.
bool claims_own_address(const pbuf* message, netif* interface) {
    na_header header{};
    pbuf_copy_partial(message, &header, sizeof(header), 0);
    if(header.type != ICMP6_TYPE_NA) return false;

    ip6_addr_t target;
    ip6_addr_copy_from_packed(target, header.target_address);
    const int8_t index = netif_get_ip6_addr_match(interface, &target);
    return index >= 0 && ip6_addr_isvalid(netif_ip6_addr_state(interface, index));
}

} // namespace

void sys_init() {
    kova_check(!lwip_protect_mutex);
    lwip_protect_mutex = kova_mutex_alloc(KovaMutexTypeRecursive);
}

uint32_t sys_now() {
    return kova_get_tick();
}

sys_prot_t sys_arch_protect() {
    kova_check(kova_mutex_acquire(lwip_protect_mutex, KovaWaitForever) == KovaStatusOk);
    return 1;
}

void sys_arch_unprotect(sys_prot_t) {
    kova_check(kova_mutex_release(lwip_protect_mutex) == KovaStatusOk);
}

err_t sys_mutex_new(sys_mutex_t* mutex) {
    kova_check(mutex && !mutex->mut);
    mutex->mut = kova_mutex_alloc(KovaMutexTypeNormal);
    return ERR_OK;
}

void sys_mutex_lock(sys_mutex_t* mutex) {
    kova_check(mutex && kova_mutex_acquire(mutex->mut, KovaWaitForever) == KovaStatusOk);
}

void sys_mutex_unlock(sys_mutex_t* mutex) {
    kova_check(mutex && kova_mutex_release(mutex->mut) == KovaStatusOk);
}

err_t sys_mbox_new(sys_mbox_t* mbox, int size) {
    kova_check(mbox && size > 0);
    mbox->mbx = kova_message_queue_alloc(static_cast<uint32_t>(size), sizeof(void*));
    return ERR_OK;
}

void sys_mbox_post(sys_mbox_t* mbox, void* msg) {
    kova_check(mbox && kova_message_queue_put(mbox->mbx, &msg, KovaWaitForever) == KovaStatusOk);
}

err_t sys_mbox_trypost(sys_mbox_t* mbox, void* msg) {
    kova_check(mbox);
    return kova_message_queue_put(mbox->mbx, &msg, 0) == KovaStatusOk ? ERR_OK : ERR_MEM;
}

uint32_t sys_arch_mbox_fetch(sys_mbox_t* mbox, void** msg, uint32_t timeout_ms) {
    kova_check(mbox);
    void* taken = nullptr;
    const KovaStatus status =
        kova_message_queue_get(mbox->mbx, &taken, timeout_ms == 0 ? KovaWaitForever : timeout_ms);
    if(status != KovaStatusOk && status != KovaStatusErrorTimeout) {
        kova_crash("sys_arch_mbox_fetch: unexpected error");
    }
    if(msg) *msg = taken;
    return status == KovaStatusOk ? 1 : SYS_ARCH_TIMEOUT;
}

sys_thread_t sys_thread_new(const char* name, lwip_thread_fn thread_function, void* arg,
                            int stacksize, int) {
    auto* wrapper = new ThreadWrapper{nullptr, thread_function, arg};
    wrapper->thread =
        kova_thread_alloc_ex(name, static_cast<uint32_t>(stacksize), sys_thread_wrapper, wrapper);
    kova_thread_start(wrapper->thread);
    return {wrapper};
}

void lwip_glue_assertion_failed(const char* message) {
    kova_crash(message);
}

uint32_t lwip_glue_random() {
    uint32_t value;
    kova_hal_random_fill_buf(reinterpret_cast<uint8_t*>(&value), sizeof(value));
    return value;
}

/// Stands between the stack's output and its record of path MTUs, which takes any value that a
/// "packet too big" message names. Below 56 bytes, fragmenting a packet would never end.
extern "C" uint16_t lwip_glue_destination_mtu(const ip6_addr_t* destination, netif* interface) {
    return std::clamp<uint16_t>(nd6_get_destination_mtu(destination, interface), IP6_MIN_MTU_LENGTH,
                                netif_mtu6(interface));
}

/// Keeps two messages from the stack, which would obey them from any neighbour and never go back on
/// it. A redirect could cut the device off from a peer, and routers forward without one. A claim to
/// an address that has already proved unique would take the device off the network.
extern "C" void lwip_glue_neighbour_input(pbuf* message, netif* interface) {
    if(pbuf_get_at(message, 0) == ICMP6_TYPE_RD || claims_own_address(message, interface)) {
        pbuf_free(message);
    } else {
        nd6_input(message, interface);
    }
}
