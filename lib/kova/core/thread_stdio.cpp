/*
 * Buffers each thread's standard output until a newline arrives, and serves standard input from
 * leftover bytes before asking a callback. The buffers and callbacks belong to the calling
 * thread's KovaThread, so one thread's settings do not affect another's. Output goes to the
 * thread's write callback, or to the log when none is set.
 */
#include "lib/kova/core/log.h"
#include "lib/kova/core/thread_i.h"

namespace {

void emit(const KovaThread::Output& output, std::string_view text) {
    if(output.write_callback) {
        output.write_callback(text.data(), text.size(), output.context);
    } else {
        kova_log_tx(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
}

void flush(KovaThread::Output& output) {
    if(kova_string_empty(output.buffer.get())) return;
    emit(output, kova::view(output.buffer.get()));
    kova_string_reset(output.buffer.get());
}

} // namespace

void kova_thread_set_stdout_callback(KovaThreadStdoutWriteCallback callback, void* context) {
    KovaThread::Output& output = kova::this_thread().output;
    // Text buffered so far was written for the old callback, so it goes out before the switch.
    flush(output);
    output.write_callback = callback;
    output.context = context;
}

void kova_thread_set_stdin_callback(KovaThreadStdinReadCallback callback, void* context) {
    KovaThread::Input& input = kova::this_thread().input;
    input.read_callback = callback;
    input.context = context;
}

size_t kova_thread_stdout_write(const char* data, size_t size) {
    KovaThread::Output& output = kova::this_thread().output;
    if(!data || size == 0) {
        flush(output);
        return 0;
    }

    const std::string_view text{data, size};
    // Text that ends a line is passed on in one call, even with more newlines inside it.
    if(text.ends_with('\n')) {
        // Whole lines need no copy.
        flush(output);
        emit(output, text);
        return size;
    }
    // Here "a\nb" emits "a\n" and leaves "b" in the buffer until a newline or a flush.
    for(const char byte : text) {
        kova_string_push_back(output.buffer.get(), byte);
        if(byte == '\n') flush(output);
    }
    return size;
}

int kova_thread_stdout_flush() {
    flush(kova::this_thread().output);
    return 0;
}

size_t kova_thread_stdin_read(char* buffer, size_t size, KovaWait timeout) {
    KovaThread::Input& input = kova::this_thread().input;
    const size_t unread = kova::view(input.unread_buffer.get()).copy(buffer, size);
    kova_string_right(input.unread_buffer.get(), unread);
    if(!input.read_callback) return unread;
    // With a size of 10 and 3 unread bytes, the callback may fill the 7 bytes from offset 3.
    return unread + input.read_callback(buffer + unread, size - unread, timeout, input.context);
}
