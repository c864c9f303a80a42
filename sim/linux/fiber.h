#pragma once

#include <cstddef>
#include <functional>

#include <ucontext.h>

namespace sim {

/// A flow of control with a stack of its own, inside the process's one thread.
class Fiber {
public:
    /// `body` starts at the first switch to the fiber, and never returns.
    explicit Fiber(std::function<void()> body);
    Fiber(const Fiber&) = delete;
    ~Fiber();

    static Fiber& current();

    /// Runs this fiber. Returns when another switches back to the caller's.
    void switch_to();

private:
    Fiber() = default; // The process's own stack.

    [[noreturn]] static void start();
    static void finish_switch(void* fake_stack);

    std::function<void()> body_;
    ucontext_t context_{};
    std::byte* mapping_ = nullptr;
    const void* stack_ = nullptr;
    size_t stack_size_ = 0;
};

} // namespace sim
