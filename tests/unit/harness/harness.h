/// Unit tests run on the Linux board. The harness boots the core and the hardware layer as `main`
/// and "Init" do, but attaches no log port and starts no service. Each test's body then runs in the
/// KovaThread "Test", at normal priority and in a process of its own. Only those of the suite
/// BeforeScheduler run in `main` instead, before any thread exists.
///
/// In a test's own code `malloc`, `new` and `printf` are the C library's. The firmware's are
/// reached as pvPortMalloc, __wrap_printf and so on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "lib/kova/core/thread.h"

/// Expects `statement` to stop the system with a report that matches the regular expression.
#define EXPECT_CRASH(statement, pattern) \
    EXPECT_EXIT(statement, testing::ExitedWithCode(harness::kHaltExitCode), pattern)

namespace harness {

inline constexpr int kHaltExitCode = 70;

/// The chip interrupt that in_interrupt borrows: the slot of timer 3.
inline constexpr uint8_t kTestIrq = 5;

/// Runs `body` in a real interrupt handler, of priority 10, before returning.
void in_interrupt(const std::function<void()>& body);

/// A handler that adds one to the int that is its context.
inline void count(void* context) {
    ++*static_cast<int*>(context);
}

/// Carries out a command of the line protocol, other than `run`, and returns its reply.
std::string command(std::string_view line);

/// The line protocol's events since the last call, without their "!".
std::vector<std::string> take_events();

/// The bytes of the `event`s since the last call. Events of other kinds are dropped.
std::string take_bytes(std::string_view event);

/// What has been logged since the last call. It also goes to the standard error.
std::string take_log();

/// A started thread, joined and freed at the end of its scope.
class Thread {
public:
    explicit Thread(std::function<void()> body,
                    KovaThreadPriority priority = KovaThreadPriorityNormal);
    Thread(const Thread&) = delete;
    ~Thread();

    KovaThreadId id() const { return kova_thread_get_id(thread_); }
    void join() { kova_thread_join(thread_); }

private:
    std::function<void()> body_;
    KovaThread* thread_;
};

} // namespace harness
