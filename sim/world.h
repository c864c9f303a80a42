/// The border between the processor and the world around it.
///
/// World code runs inside sim::call, in a timer's callback or in a command's handler. It takes no
/// device time, is never interrupted, runs on a large stack and allocates from a heap of its own.
/// It must never call the firmware or the kernel: it raises an interrupt instead. All the other
/// headers of sim/ are for world code only.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace sim {

/// Brings the world up to the present, runs `function(argument)` in it, and then lets the processor
/// take the interrupts that have become pending. From world code it is a plain call.
void enter_world(void (*function)(void*), void* argument);

/// Runs `work()` in the world and returns its result. Threads and interrupts may call it. Whatever
/// `work` reads or writes through references stays the firmware's memory, but a container that it
/// fills or returns holds the world's: copy into the firmware's buffers instead.
template <typename Work>
auto call(Work work) {
    using Result = std::invoke_result_t<Work&>;
    if constexpr(std::is_void_v<Result>) {
        enter_world([](void* argument) { (*static_cast<Work*>(argument))(); }, &work);
    } else {
        std::optional<Result> result;
        call([&] { result.emplace(work()); });
        return *std::move(result);
    }
}

/// Whether the caller is world code.
bool in_world();

/// Stops the processor for good and announces `!halt`. The peripherals run on.
[[noreturn]] void halt();

/// As halt(), but no timer fires any more either.
[[noreturn]] void cut_power();

} // namespace sim
