/*
 * Follows a thread's standard streams from the wrapped C functions down to callbacks. Output
 * gathers in a buffer of the calling thread and goes to its callback, or to the log if none is
 * set. Input takes what was put back first and then asks the callback, whose zero count reads as
 * EOF.
 */
#include <gmock/gmock.h>

#include "lib/kova/core/thread_i.h"
#include "lib/print/wrappers.h"
#include "tests/unit/harness/harness.h"

namespace {

using testing::ElementsAre;
using Writes = std::vector<std::string>;

void collect(const char* data, size_t size, void* writes) {
    static_cast<Writes*>(writes)->emplace_back(data, size);
}

size_t supply(char* buffer, size_t size, KovaWait, void* context) {
    auto& input = *static_cast<std::string*>(context);
    // Takes from the front what fits; an emptied text gives 0.
    const size_t count = input.copy(buffer, size);
    input.erase(0, count);
    return count;
}

TEST(Stdio, OutputIsBufferedByLine) {
    Writes writes;
    kova_thread_set_stdout_callback(collect, &writes);
    for(const std::string_view text : {"abc", "\n", "x\ny", "whole\nlines\n", "rest"}) {
        EXPECT_EQ(kova_thread_stdout_write(text.data(), text.size()), text.size());
    }
    __wrap_fflush(stderr);
    // "abc" waits for its newline and "y" is sent before the next complete lines, which pass in
    // one piece. Flushing stderr leaves "rest" in the buffer.
    EXPECT_THAT(writes, ElementsAre("abc", "\n", "x\n", "y", "whole\nlines\n"));

    kova_thread_set_stdout_callback(nullptr, nullptr);
    // Changing the callback first delivers the buffered text to the old one, so the list must
    // still exist here.
    EXPECT_EQ(writes.back(), "rest");
}

TEST(Stdio, WithoutACallbackEachThreadsLinesGoToTheLog) {
    harness::take_log();
    EXPECT_EQ(__wrap_printf("%s=%b", "five", 5), 8);
    harness::Thread([] { __wrap_printf("flushed at the end|"); }).join();
    EXPECT_EQ(__wrap_putc(0x100, stderr), 1);
    EXPECT_EQ(__wrap_puts("ab"), 3);
    __wrap_putchar('>');
    __wrap_fflush(stdout);

    using namespace std::string_literals;
    // The child's text comes first because its end flushes it, while "five=101" still waits in
    // this thread's buffer. The literal suffix keeps the zero byte, which is 0x100 cut to eight
    // bits.
    EXPECT_EQ(harness::take_log(), "flushed at the end|five=101\0ab\n>"s);
}

TEST(Stdio, InputComesFromWhatWasPutBackAndThenFromTheCallback) {
    EXPECT_EQ(__wrap_getchar(), EOF);

    std::string input = "cd\xFF";
    kova_thread_set_stdin_callback(supply, &input);
    kova_string_set_str(kova_thread_get_current()->input.unread_buffer.get(), "ab");
    EXPECT_EQ(__wrap_fgetc(stderr), EOF);
    EXPECT_EQ(__wrap_getchar(), 'a');

    char text[4] = {};
    // One read spans both sources: "b" was put back, "cd" comes from the callback.
    EXPECT_EQ(kova_thread_stdin_read(text, 3, 0), 3U);
    EXPECT_STREQ(text, "bcd");
    // The byte 0xFF must arrive as 255, or it could not be told from EOF.
    EXPECT_EQ(__wrap_getchar(), 0xFF);
    EXPECT_EQ(__wrap_getchar(), EOF);
}

} // namespace
