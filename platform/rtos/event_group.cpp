/*
 * Lets tasks block until flags are set. A waiter keeps its condition on its own stack, with a
 * pointer to it in its task; set() finds it there, judges it, notes the bits and wakes the task,
 * all under the kernel lock. The interrupt variants queue the same operations for the timer task.
 */
#include "platform/rtos/event_group.h"

#include <utility>

#include "platform/rtos/kernel.h"

namespace rtos {
namespace {

/// Lives on a waiting task's stack. The setter decides for the waiter, so that a flag which is set
/// and cleared again before the waiter runs is not missed.
struct Waiter {
    EventGroup::Condition condition;
    // Zero means that set() has not woken the task. A condition has at least one bit, so one that
    // is met never leaves zero here.
    uint32_t seen = 0;
};

void require_usable(uint32_t bits) {
    require((bits & ~EventGroup::kUsableBits) == 0);
}

} // namespace

EventGroup::~EventGroup() {
    require(waiters_.empty());
}

uint32_t EventGroup::wait(Condition condition, Ticks timeout) {
    require_usable(condition.bits);
    require(condition.bits != 0);
    const KernelLock lock;
    if(!condition.met_by(bits_) && timeout != 0) {
        Waiter waiter{condition};
        current_task()->wait_details = &waiter;
        lock.block(&waiters_, timeout);
        current_task()->wait_details = nullptr;
        if(waiter.seen != 0) return waiter.seen;
    }

    // Reached without blocking or after a time-out. Flags set since the time-out still count, and
    // are cleared if asked for.
    const uint32_t seen = bits_;
    if(condition.clear_on_exit && condition.met_by(seen)) bits_ &= ~condition.bits;
    return seen;
}

uint32_t EventGroup::set(uint32_t bits) {
    require_usable(bits);
    const KernelLock lock;
    const uint32_t seen = bits_ |= bits;
    for(Task* next = waiters_.front(); next;) {
        // The successor is read first, because waking the task changes the list.
        Task& task = *std::exchange(next, WaitList::next(*next));
        Waiter& waiter = *static_cast<Waiter*>(task.wait_details);
        // Judged by the snapshot, not by `bits_`: two tasks that wait for flag 1 and clear it both
        // wake.
        if(!waiter.condition.met_by(seen)) continue;
        if(waiter.condition.clear_on_exit) bits_ &= ~waiter.condition.bits;
        waiter.seen = seen;
        make_ready(task);
    }
    return bits_;
}

uint32_t EventGroup::clear(uint32_t bits) {
    require_usable(bits);
    const KernelLock lock;
    return std::exchange(bits_, bits_ & ~bits);
}

bool EventGroup::set_from_isr(uint32_t bits) {
    return defer([](void* group, uint32_t value) { static_cast<EventGroup*>(group)->set(value); },
                 this, bits);
}

bool EventGroup::clear_from_isr(uint32_t bits) {
    return defer([](void* group, uint32_t value) { static_cast<EventGroup*>(group)->clear(value); },
                 this, bits);
}

uint32_t EventGroup::get() const {
    const KernelLock lock;
    return bits_;
}

} // namespace rtos
