/*
 * Carries commands to the simulated radio processor and brings its events and frames back on
 * threads of the kernel. A command takes the turn, starts the processor and sleeps until the
 * interrupt reports it done; its work then runs inside the simulated world. The same interrupt
 * wakes one thread for events and another for frames. The first boot creates the threads and locks
 * that all of this needs, and later boots use them again.
 */
#include <array>
#include <atomic>

#include "lib/kova/core/check.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/thread.h"
#include "platform/radio/driver_i.h"
#include "platform/radio/interrupt.h"
#include "sim/failure.h"
#include "sim/radio/mailbox.h"
#include "sim/world.h"

namespace radio {
namespace {

using namespace std::chrono_literals;

constexpr auto kBootTime = 50ms;
constexpr auto kShutdownTime = 5ms;

static_assert(kIrq == sim::radio::kInterrupt);
constexpr uint8_t kIrqPriority = 6;

constexpr uint32_t kWakeFlag = 1;

struct Subscription {
    Listener::OnEvent on_event;
    Listener::OnShutdown on_shutdown;
};

// Initialized at compile time, so listeners in other files can register from their constructors in
// whatever order those run. A source without a listener keeps null callbacks.
constinit std::array<Subscription, sim::radio::kSourceCount> subscriptions = {};

// Empties the queue, since one wake may stand for several events. They share one static buffer, so
// only the event thread may run this.
void deliver_events() {
    alignas(std::max_align_t) static std::array<uint8_t, sim::radio::kMaxEventSize> data;
    while(const std::optional event = sim::call([] { return sim::radio::take_event(data); })) {
        const Subscription& subscription = subscriptions[static_cast<size_t>(event->source)];
        if(subscription.on_event) subscription.on_event(event->code, {data.data(), event->size});
    }
}

template <void (*deliver)()>
int32_t deliver_when_woken(void*) {
    for(;;) {
        kova_thread_flags_wait(kWakeFlag, KovaFlagWaitAny, KovaWaitForever);
        deliver();
    }
}

KovaThreadId start_thread(const char* name, uint32_t stack_size, uint8_t priority,
                          KovaThreadCallback body) {
    KovaThread* thread = kova_thread_alloc_ex(name, stack_size, body, nullptr);
    // Set before the start, so that the body never runs at another priority.
    kova_thread_set_priority(thread, KovaThreadPriority{priority});
    kova_thread_start(thread);
    return kova_thread_get_id(thread);
}

/// Made by the first boot. It outlives a shutdown, which may find a thread inside a callback.
struct Driver {
    /// Held from the start of a command to its answer.
    KovaMutex* turn = kova_mutex_alloc(KovaMutexTypeNormal);
    // Starts out empty, so the first command sleeps until the interrupt gives it.
    KovaSemaphore* command_done = kova_semaphore_alloc(1, 0);
    KovaThreadId command_engine =
        start_thread("sli_wifi_command_engine", 1636, 26, deliver_when_woken<deliver_frames>);
    KovaThreadId event_thread =
        start_thread("si91x_async_rx_event", 1536, 27, deliver_when_woken<deliver_events>);
};

constinit Driver* driver = nullptr;

/// True from the start of a boot to the end of the shutdown.
constinit std::atomic<bool> claimed = false;

/// The caller must have the turn.
void wait_for_processor(std::chrono::microseconds duration) {
    sim::call([&] { sim::radio::start_command(duration); });
    kova_check(kova_semaphore_acquire(driver->command_done, KovaWaitForever) == KovaStatusOk);
}

bool is_up() {
    return sim::call(sim::radio::is_up);
}

} // namespace

// A second listener for the same source would replace the first.
Listener::Listener(sim::radio::Source source, OnEvent on_event, OnShutdown on_shutdown) {
    subscriptions[static_cast<size_t>(source)] = {on_event, on_shutdown};
}

void interrupt_handler() {
    // One interrupt may carry several signals, so each is tested on its own.
    const uint8_t signals = sim::call(sim::radio::take_signals);
    if(signals & sim::radio::kCommandDone) {
        // Given already if the sender has yet to take the last one.
        (void)kova_semaphore_release(driver->command_done);
    }
    if(signals & sim::radio::kEventWaiting) kova_thread_flags_set(driver->event_thread, kWakeFlag);
    if(signals & sim::radio::kFrameWaiting) {
        kova_thread_flags_set(driver->command_engine, kWakeFlag);
    }
}

std::optional<sl_status_t> ordered_failure(const char* function) {
    return sim::call([&] { return sim::take_failure(function); });
}

// While the processor is down, an ordered failure is not taken and stays for a later call.
sl_status_t admit(const char* function) {
    return is_up() ? ordered_failure(function).value_or(kSlStatusOk) : kSlStatusNotInitialized;
}

sl_status_t run_command(const char* function, std::chrono::microseconds duration,
                        sl_status_t (*work)(const void*), const void* context) {
    // Also keeps a call before the first boot from using `driver` while it is null.
    if(!is_up()) return kSlStatusNotInitialized;

    const kova::LockGuard turn{driver->turn};
    wait_for_processor(duration);
    return sim::call([&] {
        // The command that had the turn before this one may have been a shutdown.
        if(!sim::radio::is_up()) return kSlStatusNotInitialized;
        // Looked up after the wait, so a command told to fail takes as long as one that works.
        const std::optional failure = sim::take_failure(function);
        return failure ? *failure : work(context);
    });
}

sl_status_t boot(const char* function, sim::radio::Mode mode) {
    // Comes before the claim, so that a boot told to fail can be tried again.
    if(const std::optional failure = ordered_failure(function)) return *failure;
    // Of two callers at once, only one gets past this, so only one can create the driver.
    if(claimed.exchange(true)) return kSlStatusAlreadyInitialized;

    if(!driver) {
        driver = new Driver;
        // The handler uses `driver` without a check, so the interrupt is enabled only once that is
        // set.
        cpu::set_interrupt_priority(kIrq, kIrqPriority);
        cpu::enable_interrupt(kIrq);
    }
    const kova::LockGuard turn{driver->turn};
    wait_for_processor(kBootTime);
    sim::call([&] { sim::radio::boot(mode); });
    return kSlStatusOk;
}

sl_status_t shut_down(const char* function) {
    // Tells whether the work ran. If the command was refused or told to fail, the listeners keep
    // their callbacks and the claim stays.
    bool stopped = false;
    const sl_status_t status = command(function, kShutdownTime, [&] {
        sim::radio::shut_down();
        stopped = true;
        return kSlStatusOk;
    });
    if(!stopped) return status;

    for(const Subscription& subscription : subscriptions) {
        if(subscription.on_shutdown) subscription.on_shutdown();
    }
    // Released last, so that no new boot starts while listeners are still forgetting their
    // callbacks.
    claimed = false;
    return status;
}

} // namespace radio
