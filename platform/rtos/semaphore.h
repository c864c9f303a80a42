#pragma once

#include <cstdint>

#include "platform/rtos/task.h"

namespace rtos {

/// A counting semaphore; with a maximum of 1, a binary one.
class Semaphore {
public:
    Semaphore(uint32_t max_count, uint32_t initial_count);
    Semaphore(const Semaphore&) = delete;
    ~Semaphore(); ///< No task may be waiting.

    /// Returns false when the time ran out.
    bool take(Ticks timeout);

    /// Returns false when the count is at its maximum.
    bool give();

    uint32_t count() const;
    uint32_t spaces() const { return max_count_ - count(); }

private:
    const uint32_t max_count_;
    uint32_t count_;
    WaitList takers_;
};

} // namespace rtos
