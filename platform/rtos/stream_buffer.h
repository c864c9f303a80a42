#pragma once

#include <cstddef>
#include <span>

#include "platform/rtos/scheduler.h"
#include "platform/rtos/task.h"

namespace rtos {

/// A byte stream for one writer and one reader at a time.
class StreamBuffer {
public:
    /// Holds one byte less than `storage`, which outlives it. A trigger level of 0 means 1.
    StreamBuffer(std::span<std::byte> storage, size_t trigger_level);
    StreamBuffer(const StreamBuffer&) = delete;
    ~StreamBuffer(); ///< No task may be waiting.

    /// Waits until all of `data` fits (or the stream is empty, if it never can), or the time runs
    /// out. Then writes what fits, takes `hold` if there is one, and returns how much that was.
    size_t send(std::span<const std::byte> data, Ticks timeout, SwitchHold* hold = nullptr);

    /// On an empty stream, waits until it reaches the trigger level or the time runs out. Then
    /// takes what is there and `hold` if there is one, and returns how much that was.
    size_t receive(std::span<std::byte> buffer, Ticks timeout, SwitchHold* hold = nullptr);

    /// Empties the stream. Returns false, and does nothing, while a task waits.
    bool reset();

    size_t bytes_available() const;
    size_t spaces_available() const { return capacity() - bytes_available(); }
    size_t trigger_level() const { return trigger_level_; }

private:
    size_t capacity() const { return storage_.size() - 1; }
    size_t used() const;

    const std::span<std::byte> storage_;
    const size_t trigger_level_;
    size_t write_position_ = 0;
    size_t read_position_ = 0;
    WaitList writer_;
    WaitList reader_;
};

} // namespace rtos
