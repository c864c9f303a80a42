#pragma once

#include <cstdint>

#include "platform/rtos/task.h"

namespace rtos {

/// A lock whose holder inherits the priority of its most urgent waiter, through any chain of
/// mutexes. On release it passes straight to that waiter. Interrupts may only ask for the holder.
/// It also works before the scheduler starts, where it has no holder and cannot be waited for.
class Mutex {
public:
    enum class Kind : uint8_t {
        Normal,
        Recursive,
    };

    explicit constexpr Mutex(Kind kind) : kind_(kind) {}
    Mutex(const Mutex&) = delete;
    ~Mutex(); ///< No task may be waiting.

    /// Returns false when the time ran out.
    bool take(Ticks timeout);

    /// Returns false when the mutex is free, or recursive and another task's. Giving back another
    /// task's normal mutex is misuse.
    bool give();

    /// Null while free.
    Task* holder() const { return holder_; }

private:
    void pass_to(Task* task);
    void leave_holder();
    void lend_priority(Priority priority) const;
    static void update_inheritance(Task* task);
    static Task* awaited_by(const Task& task);

    Task* holder_ = nullptr;
    Mutex* next_held_ = nullptr;
    WaitList waiters_;
    uint16_t depth_ = 0;
    const Kind kind_;
};

} // namespace rtos
