#include "platform/rtos/stream_buffer.h"

#include <algorithm>

#include "platform/rtos/kernel.h"

namespace rtos {

StreamBuffer::StreamBuffer(std::span<std::byte> storage, size_t trigger_level)
    : storage_(storage), trigger_level_(std::max<size_t>(trigger_level, 1)) {
    require(trigger_level_ < storage.size());
}

StreamBuffer::~StreamBuffer() {
    require(writer_.empty() && reader_.empty());
}

size_t StreamBuffer::send(std::span<const std::byte> data, Ticks timeout) {
    const size_t wanted = std::min(data.size(), capacity());
    {
        const KernelLock lock;
        lock.wait_until(&writer_, timeout, [&] { return spaces_available() >= wanted; });
    }

    const size_t count = std::min(wanted, spaces_available());
    const size_t start = write_position_;
    const size_t before_wrap = std::min(count, storage_.size() - start);
    std::copy_n(data.data(), before_wrap, &storage_[start]);
    std::copy_n(data.data() + before_wrap, count - before_wrap, storage_.data());

    const KernelLock lock;
    write_position_ = (start + count) % storage_.size();
    if(bytes_available() >= trigger_level_) wake_first(reader_);
    return count;
}

size_t StreamBuffer::receive(std::span<std::byte> buffer, Ticks timeout) {
    {
        const KernelLock lock;
        if(bytes_available() == 0 && timeout != 0) lock.block(&reader_, timeout);
    }

    const size_t count = std::min(buffer.size(), bytes_available());
    const size_t start = read_position_;
    const size_t before_wrap = std::min(count, storage_.size() - start);
    std::copy_n(&storage_[start], before_wrap, buffer.data());
    std::copy_n(storage_.data(), count - before_wrap, buffer.data() + before_wrap);

    const KernelLock lock;
    read_position_ = (start + count) % storage_.size();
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
    return (storage_.size() + write_position_ - read_position_) % storage_.size();
}

} // namespace rtos
