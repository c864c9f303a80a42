/*
 * Copies messages through a ring of equal slots under the kernel lock. send waits for a free slot
 * and receive for a message, and each then wakes a task waiting for the opposite. The next free
 * slot is worked out from oldest_ and count_.
 */
#include "platform/rtos/queue.h"

#include <cstring>

#include "platform/rtos/kernel.h"

namespace rtos {

Queue::Queue(std::span<std::byte> storage, size_t message_size)
    : storage_(storage.data()),
      message_size_(message_size),
      capacity_(message_size != 0 ? storage.size() / message_size : 0) {
    // Also rejects a message size of 0, which the initializer turns into capacity 0 instead of
    // dividing by it.
    require(capacity_ != 0);
}

Queue::~Queue() {
    require(senders_.empty() && receivers_.empty());
}

// Positions may run past the end: with capacity 4, oldest_ 3 and count_ 2, send writes to slot 5 %
// 4 = 1.
std::byte* Queue::slot(size_t position) const {
    return storage_ + position % capacity_ * message_size_;
}

bool Queue::send(const void* message, Ticks timeout, SwitchHold* hold) {
    const KernelLock lock;
    if(!lock.wait_until(&senders_, timeout, [this] { return count_ < capacity_; })) return false;
    std::memcpy(slot(oldest_ + count_), message, message_size_);
    ++count_;
    if(hold) hold->take();
    wake_first(receivers_);
    return true;
}

bool Queue::receive(void* message, Ticks timeout, SwitchHold* hold) {
    const KernelLock lock;
    if(!lock.wait_until(&receivers_, timeout, [this] { return count_ > 0; })) return false;
    std::memcpy(message, slot(oldest_), message_size_);
    oldest_ = (oldest_ + 1) % capacity_;
    --count_;
    if(hold) hold->take();
    wake_first(senders_);
    return true;
}

void Queue::reset(SwitchHold* hold) {
    const KernelLock lock;
    if(hold) hold->take();
    // Wakes once for each slot freed. oldest_ may stay, as an empty ring can start anywhere.
    for(; count_ > 0; --count_) {
        wake_first(senders_);
    }
}

size_t Queue::count() const {
    const KernelLock lock;
    return count_;
}

} // namespace rtos
