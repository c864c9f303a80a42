#pragma once

#include <cstddef>
#include <span>

#include "platform/rtos/scheduler.h"
#include "platform/rtos/task.h"

namespace rtos {

/// A first-in, first-out queue of messages of one size, copied in and out.
class Queue {
public:
    /// `storage` holds a whole number of messages, and outlives the queue.
    Queue(std::span<std::byte> storage, size_t message_size);
    Queue(const Queue&) = delete;
    ~Queue(); ///< No task may be waiting.

    /// Both return false when the time ran out. On success they take `hold`, if there is one.
    bool send(const void* message, Ticks timeout, SwitchHold* hold = nullptr);
    bool receive(void* message, Ticks timeout, SwitchHold* hold = nullptr);

    /// Empties the queue, and takes `hold` if there is one before it wakes the senders.
    void reset(SwitchHold* hold = nullptr);

    size_t count() const;
    size_t spaces() const { return capacity_ - count(); }

private:
    std::byte* slot(size_t position) const;

    std::byte* const storage_;
    const size_t message_size_;
    const size_t capacity_;
    size_t oldest_ = 0;
    size_t count_ = 0;
    WaitList senders_;
    WaitList receivers_;
};

} // namespace rtos
