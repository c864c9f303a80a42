#pragma once

#include <cstdint>

#include "platform/rtos/task.h"

namespace rtos {

/// 24 flags that any number of tasks can wait for.
class EventGroup {
public:
    static constexpr uint32_t kUsableBits = 0x00FFFFFF;

    struct Condition {
        uint32_t bits;
        bool all;           ///< Every one of the bits, rather than any.
        bool clear_on_exit; ///< Clear them when the condition is met.

        bool met_by(uint32_t value) const {
            return all ? (value & bits) == bits : (value & bits) != 0;
        }
    };

    EventGroup() = default;
    EventGroup(const EventGroup&) = delete;
    ~EventGroup(); ///< No task may be waiting.

    /// Returns the bits as they were when the condition was met, or when the time ran out.
    uint32_t wait(Condition condition, Ticks timeout);

    /// Returns the bits that remain after the woken tasks have cleared theirs. Not for interrupts.
    uint32_t set(uint32_t bits);

    /// Returns the bits as they were before. Not for interrupts.
    uint32_t clear(uint32_t bits);

    /// Setting takes longer the more tasks wait, so interrupts leave it to the timer task, and
    /// clearing too, to keep the order. Both return false when that task's queue is full.
    bool set_from_isr(uint32_t bits);
    bool clear_from_isr(uint32_t bits);

    uint32_t get() const;

private:
    uint32_t bits_ = 0;
    WaitList waiters_;
};

} // namespace rtos
