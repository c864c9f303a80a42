/*
 * Boots the simulated board in this process and runs the tests on it as firmware code. `main`
 * powers the board on with `boot`, which starts "Init", which in turn starts "Test", and the test
 * run ends the process from inside through `finish`. Meanwhile the board's events and the log pile
 * up in two buffers, which the take functions hand over and empty.
 */
#include "tests/unit/harness/harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "platform/soc/cpu/nvic.h"
#include "sim/clock.h"
#include "sim/console.h"
#include "sim/linux/start.h"
#include "sim/world.h"
#include "targets/k71/kova_hal/kova_hal.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"

namespace harness {
namespace {

constexpr uint32_t kStackSize = 1024;

std::string state_folder;
std::vector<std::string> events;
std::string log_text;

/// In a death test's child the folder is still the parent's.
[[noreturn]] void finish(int exit_code) {
    if(!testing::internal::InDeathTestChild()) std::filesystem::remove_all(state_folder);
    // _Exit flushes no streams and runs no destructors, so buffered output has to be written out
    // first.
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

// A halt of the system becomes the exit code that EXPECT_CRASH waits for. Other events are kept
// for take_events.
void on_event(std::string_view event) {
    if(event == "halt") finish(kHaltExitCode);
    events.emplace_back(event);
}

void on_log(const uint8_t* data, size_t size, void*) {
    std::fwrite(data, 1, size, stderr);
    // The lambda copies the pointer and the size, not the bytes, so `data` has to stay valid until
    // the append has run.
    sim::call([=] { log_text.append(data, data + size); });
}

int32_t run_tests(void*) {
    finish(RUN_ALL_TESTS());
}

int32_t init(void*) {
    kova_hal_init();
    // The handler is attached before "Test" exists, so that take_log sees everything a test logs.
    kova_check(kova_log_add_port_handler({on_log, nullptr}));
    kova_thread_start(kova_thread_alloc_ex("Test", kStackSize, run_tests, nullptr));
    kova_background();
}

void boot() {
    kova_init();
    kova_log_set_level(KovaLogLevelDebug);
    kova_hal_init_early();
    // For this suite the tests run right here, before kova_run. run_tests does not return, so
    // "Init" is never created.
    if(GTEST_FLAG_GET(filter).starts_with("BeforeScheduler.")) {
        kova_check(kova_log_add_port_handler({on_log, nullptr}));
        run_tests(nullptr);
    }
    kova_thread_start(kova_thread_alloc_ex("Init", kStackSize, init, nullptr));
    kova_run();
}

} // namespace

void in_interrupt(const std::function<void()>& body) {
    // The handler's context is the address of this local copy. That holds because the interrupt
    // runs before set_pending returns, and the slot is cleared before the copy goes away. With
    // interrupts masked the body would not run in time.
    std::function<void()> handler = body;
    kova_hal_interrupt_set_isr(
        KovaHalInterruptIdTimer3,
        [](void* context) { (*static_cast<std::function<void()>*>(context))(); }, &handler);
    cpu::set_pending(kTestIrq);
    kova_hal_interrupt_set_isr(KovaHalInterruptIdTimer3, nullptr, nullptr);
}

std::string command(std::string_view line) {
    return sim::call([line] { return sim::execute(line); });
}

std::vector<std::string> take_events() {
    command("busy"); // Any command makes the peripherals send what they have gathered.
    return std::exchange(events, {});
}

// Takes all gathered events, so a second call for another kind finds nothing of what this one
// skipped.
std::string take_bytes(std::string_view event) {
    std::string bytes;
    for(const std::string& line : take_events()) {
        sim::Arguments words(line);
        if(words.word() != event) continue;
        const sim::Bytes run = words.hex().value();
        bytes.append(run.begin(), run.end());
    }
    return bytes;
}

std::string take_log() {
    return std::exchange(log_text, {});
}

Thread::Thread(std::function<void()> body, KovaThreadPriority priority) : body_(std::move(body)) {
    const auto run = [](void* self) -> int32_t {
        static_cast<Thread*>(self)->body_();
        return 0;
    };
    // By now body_ is set, and the priority follows before the start, because a thread that
    // outranks its creator may run at once. `this` is the context, so the object must stay where
    // it is.
    thread_ = kova_thread_alloc_ex("Helper", kStackSize, run, this);
    kova_thread_set_priority(thread_, priority);
    kova_thread_start(thread_);
}

Thread::~Thread() {
    // The test may have joined already; joining again here keeps the thread from being freed while
    // it runs.
    join();
    kova_thread_free(thread_);
}

} // namespace harness

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);

    harness::state_folder = std::filesystem::temp_directory_path() / "qelo-test-XXXXXX";
    // mkdtemp replaces the X's in place, so state_folder then holds the real name that `finish`
    // removes.
    sim::board::power_on(mkdtemp(harness::state_folder.data()), harness::boot);
    sim::set_event_sink(harness::on_event);
    sim::execute("seed 1");

    // This returns only when the time is up, since a finished test run exits the process from
    // within. Getting past it is therefore a failure.
    sim::run_for(std::chrono::hours(4));
    std::fputs("The test did not end within four hours of device time.\n", stderr);
    harness::finish(EXIT_FAILURE);
}
