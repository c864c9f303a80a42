/*
 * Guards a count with the kernel lock: take waits until it is above 0 and lowers it, and give
 * raises it and wakes the first waiter.
 */
#include "platform/rtos/semaphore.h"

#include "platform/rtos/kernel.h"

namespace rtos {

Semaphore::Semaphore(uint32_t max_count, uint32_t initial_count)
    : max_count_(max_count), count_(initial_count) {
    require(max_count != 0 && initial_count <= max_count);
}

Semaphore::~Semaphore() {
    require(takers_.empty());
}

bool Semaphore::take(Ticks timeout) {
    const KernelLock lock;
    if(!lock.wait_until(&takers_, timeout, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

bool Semaphore::give() {
    const KernelLock lock;
    if(count_ == max_count_) return false;
    ++count_;
    // Hands nothing over: the woken task lowers the count itself, in take.
    wake_first(takers_);
    return true;
}

uint32_t Semaphore::count() const {
    const KernelLock lock;
    return count_;
}

} // namespace rtos
