/*
 * Passes bytes through a ring in which equal positions mean empty, so one byte stays free to tell
 * full from empty. send and receive each move their own position under the kernel lock. send wakes
 * the reader once the trigger level is reached, and receive wakes the writer after taking
 * anything.
 */
#include "platform/rtos/stream_buffer.h"

#include <algorithm>

#include "platform/rtos/kernel.h"

namespace rtos {

StreamBuffer::StreamBuffer(std::span<std::byte> storage, size_t trigger_level)
    : storage_(storage), trigger_level_(std::max<size_t>(trigger_level, 1)) {
    // Keeps the level within the capacity, so that a full stream can wake the reader. Also refuses
    // empty storage.
    require(trigger_level_ < storage.size());
}

StreamBuffer::~StreamBuffer() {
    require(writer_.empty() && reader_.empty());
}

size_t StreamBuffer::send(std::span<const std::byte> data, Ticks timeout, SwitchHold* hold) {
    const size_t wanted = std::min(data.size(), capacity());
    const KernelLock lock;
    lock.wait_until(&writer_, timeout, [&] { return capacity() - used() >= wanted; });

    const size_t count = std::min(wanted, capacity() - used());
    // With 8 bytes of storage, write_position_ 6 and count 5, 2 bytes go to the end and 3 to the
    // start, and the position becomes 3.
    const size_t before_wrap = std::min(count, storage_.size() - write_position_);
    std::copy_n(data.data(), before_wrap, &storage_[write_position_]);
    std::copy_n(data.data() + before_wrap, count - before_wrap, storage_.data());
    write_position_ = (write_position_ + count) % storage_.size();
    if(hold) hold->take();

    if(used() >= trigger_level_) wake_first(reader_);
    return count;
}

size_t StreamBuffer::receive(std::span<std::byte> buffer, Ticks timeout, SwitchHold* hold) {
    const KernelLock lock;
    // Waits once, without a loop, so a time-out still returns bytes below the trigger level, or
    // none.
    if(used() == 0 && timeout != 0) lock.block(&reader_, timeout);

    const size_t count = std::min(buffer.size(), used());
    const size_t before_wrap = std::min(count, storage_.size() - read_position_);
    std::copy_n(&storage_[read_position_], before_wrap, buffer.data());
    std::copy_n(storage_.data(), count - before_wrap, buffer.data() + before_wrap);
    read_position_ = (read_position_ + count) % storage_.size();
    if(hold) hold->take();

    if(count != 0) wake_first(writer_);
    return count;
}

bool StreamBuffer::reset() {
    const KernelLock lock;
    if(!writer_.empty() || !reader_.empty()) return false;
    read_position_ = write_position_;
    return true;
}

size_t StreamBuffer::bytes_available() const {
    const KernelLock lock;
    return used();
}

size_t StreamBuffer::used() const {
    // Adding the size keeps the difference from going below 0: with size 8, write 1 and read 6, 3
    // bytes are used.
    return (storage_.size() + write_position_ - read_position_) % storage_.size();
}

} // namespace rtos
