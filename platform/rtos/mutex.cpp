/*
 * Implements a mutex with priority inheritance. Each mutex knows its holder, and each task the
 * mutexes it holds and the one it wants; along these links a waiter lends its priority, and a
 * release or time-out takes it back. give() passes ownership straight to the first waiter, which
 * therefore wakes as the holder. A free mutex is told by a depth of 0, since a null holder can
 * also be `main`.
 */
#include "platform/rtos/mutex.h"

#include <algorithm>
#include <utility>

#include "platform/rtos/kernel.h"

namespace rtos {
namespace {

/// Null for `main`, which is no task.
Task* caller() {
    require(cpu::active_exception() == 0);
    return scheduler_state() == SchedulerState::NotStarted ? nullptr : current_task();
}

} // namespace

Mutex::~Mutex() {
    const KernelLock lock;
    require(waiters_.empty());
    leave_holder();
}

bool Mutex::take(Ticks timeout) {
    const KernelLock lock;
    Task* const self = caller();
    if(depth_ == 0) {
        pass_to(self);
        return true;
    }
    if(kind_ == Kind::Recursive && holder_ == self) {
        // Wrapping to 0 would make a held mutex look free.
        require(++depth_ != 0);
        return true;
    }
    if(timeout == 0) return false;

    require(self != nullptr);
    self->wanted_mutex = this;
    // With a holder at priority 2 and a caller at 5, the holder runs at 5 until it gives the mutex
    // or the caller times out.
    lend_priority(self->priority);
    lock.block(&waiters_, timeout);

    // pass_to has cleared this, unless the time ran out.
    if(!std::exchange(self->wanted_mutex, nullptr)) return true;
    update_inheritance(holder_);
    return false;
}

bool Mutex::give() {
    const KernelLock lock;
    if(depth_ == 0) return false;
    if(holder_ != caller()) {
        // Giving another's mutex is a misuse for the plain kind, but merely fails for the
        // recursive one.
        require(kind_ == Kind::Recursive);
        return false;
    }
    if(--depth_ != 0) return true;

    // Must precede pass_to, which overwrites the `holder_` and `next_held_` that the unlinking
    // needs.
    leave_holder();
    if(Task* const next = waiters_.front()) {
        make_ready(*next);
        pass_to(next);
    }
    return true;
}

void Mutex::pass_to(Task* task) {
    holder_ = task;
    depth_ = 1;
    if(!task) return;
    task->wanted_mutex = nullptr;
    next_held_ = std::exchange(task->held_mutexes, this);
}

void Mutex::leave_holder() {
    Task* const task = std::exchange(holder_, nullptr);
    if(!task) return;
    Mutex** link = &task->held_mutexes;
    // Mutexes may be given in any order, so this one can be anywhere in the list.
    while(*link != this) {
        link = &(*link)->next_held_;
    }
    *link = next_held_;
    update_inheritance(task);
}

/// Raises the holder, whoever it waits for, and so on, to at least `priority`.
void Mutex::lend_priority(Priority priority) const {
    // Stopping at a task that is urgent enough also ends the walk if the chain is a circle.
    for(Task* task = holder_; task && task->priority < priority; task = awaited_by(*task)) {
        set_effective_priority(*task, priority);
    }
}

/// Takes back, along the same chain, whatever no waiter justifies any more.
void Mutex::update_inheritance(Task* task) {
    for(; task; task = awaited_by(*task)) {
        Priority priority = task->base_priority;
        for(const Mutex* held = task->held_mutexes; held; held = held->next_held_) {
            // Looking at the front alone relies on the most urgent waiter being there.
            if(const Task* waiter = held->waiters_.front()) {
                priority = std::max(priority, waiter->priority);
            }
        }
        if(priority == task->priority) return;
        set_effective_priority(*task, priority);
    }
}

Task* Mutex::awaited_by(const Task& task) {
    return task.wanted_mutex ? task.wanted_mutex->holder_ : nullptr;
}

} // namespace rtos
