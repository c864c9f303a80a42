/// The core of the radio's driver, on which the other files of platform/radio build their calls.
/// The firmware does not include it.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "platform/radio/sl_status.h"
#include "sim/radio/processor.h"

namespace radio {

/// The round trip of a command that gives the radio processor little to do.
inline constexpr std::chrono::microseconds kQuickCommand{200};

/// The form of `command` that is not a template.
sl_status_t run_command(const char* function, std::chrono::microseconds duration,
                        sl_status_t (*work)(const void*), const void* context);

/// Gives the radio processor a command on behalf of `function` (pass __func__) and returns its
/// answer. The caller waits for its turn and then sleeps for `duration`. Then `work` runs in the
/// world, where it may use the caller's memory but must not call the kernel, and its result is
/// the answer. It does not run if the processor is down (kSlStatusNotInitialized) or `function`
/// has been told to fail.
template <typename Work>
sl_status_t command(const char* function, std::chrono::microseconds duration, const Work& work) {
    const auto run = [](const void* context) -> sl_status_t {
        return (*static_cast<const Work*>(context))();
    };
    return run_command(function, duration, run, &work);
}

template <typename Work>
sl_status_t command(const char* function, const Work& work) {
    return command(function, kQuickCommand, work);
}

/// For a call that the driver serves by itself: kSlStatusOk if it may go ahead, or else the status
/// with which `command` would have refused it. Takes no time.
sl_status_t admit(const char* function);

/// Receives the events of one source. Define one at namespace scope for each source.
class Listener {
public:
    /// Runs on the thread "si91x_async_rx_event". The data is aligned for any type, and valid until
    /// the call returns.
    using OnEvent = void (*)(uint32_t code, std::span<const uint8_t> data);
    /// Runs inside sl_wifi_deinit, in its caller's thread: the time to forget callbacks.
    using OnShutdown = void (*)();

    Listener(sim::radio::Source source, OnEvent on_event, OnShutdown on_shutdown);
};

} // namespace radio
