/// Device time.
#pragma once

#include <chrono>
#include <functional>

namespace sim {

using Duration = std::chrono::nanoseconds;

/// The time since reset. In a timer's callback it is exactly that timer's deadline.
Duration now();

/// Calls back once, in the world, at a chosen time. Equal deadlines fire in the order of starting.
class Timer {
public:
    explicit Timer(std::function<void()> callback) : callback_(std::move(callback)) {}
    Timer(const Timer&) = delete;
    ~Timer() { stop(); }

    /// Either one replaces the deadline of a running timer. The callback may call them.
    void start(Duration delay) { start_at(now() + delay); }
    void start_at(Duration deadline);

    void stop();
    bool running() const { return running_; }
    Duration deadline() const { return deadline_; }

private:
    friend void advance(Duration duration);

    std::function<void()> callback_;
    Duration deadline_{};
    Timer* next_ = nullptr;
    bool running_ = false;
};

/// Lets `duration` pass at once, firing the timers on the way. Interrupts wait meanwhile.
void advance(Duration duration);

/// The time until the next timer fires or the present `run` ends.
Duration time_to_next_event();

/// Lets time pass up to that moment. A peripheral can call this when it is polled for something
/// that only a timer will change (a full FIFO), and so spare the emulator thousands of polls.
inline void skip_to_next_event() {
    advance(time_to_next_event());
}

/// The same, for a sleeping processor: this time does not count as busy.
void sleep_to_next_event();

/// Lets the processor run until `duration` has passed. This is the `run` command.
void run_for(Duration duration);

} // namespace sim
