/*
 * Provides the board as a Linux process: the processor and the console are fibers of one thread,
 * and lasting state is kept in files of one folder. power_on() has to come first, because it opens
 * that folder and makes the processor's fiber. After that, resume_processor() and
 * pause_processor() pass control to and fro, each noting its own fiber for the other to switch to.
 */
#include "sim/board.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "sim/clock.h"
#include "sim/linux/fiber.h"
#include "sim/linux/start.h"
#include "sim/world.h"

// The firmware's operator delete hands to `free` whatever is not from its heap.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0:detect_leaks=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

namespace sim {
namespace {

/// What the processor is charged for each visit to the world, and so for each kernel call.
constexpr Duration kVisitCost{250};

bool world_is_running = true;
int state_folder = -1;
Fiber* console = nullptr;
Fiber* paused = nullptr;

void write_all(int file, std::string_view text) {
    while(!text.empty()) {
        const ssize_t count = write(file, text.data(), text.size());
        // fail() writes through this function too, so calling it here could recurse. An
        // interrupted write is simply tried again.
        if(count < 0 && errno != EINTR) std::_Exit(EXIT_FAILURE);
        if(count > 0) text.remove_prefix(static_cast<size_t>(count));
    }
}

} // namespace

void enter_world(void (*function)(void*), void* argument) {
    // A nested call runs directly, so that one visit is charged once and the flag stays set until
    // the outermost call ends.
    if(world_is_running) return function(argument);
    world_is_running = true;
    advance(kVisitCost);
    function(argument);
    world_is_running = false;
    // Comes after the flag is cleared, so that whatever runs from here enters the world as a visit
    // of its own.
    processor::dispatch();
}

bool in_world() {
    return world_is_running;
}

namespace board {

void power_on(const char* folder, void (*entry)()) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // This decides whether the folder is usable, which is why the error from creating it can be
    // ignored.
    state_folder = open(folder, O_DIRECTORY | O_CLOEXEC);
    if(state_folder < 0) fail("cannot make the state folder " + std::string(folder));

    paused = new Fiber([entry] {
        // The first resume comes from inside the world, and the firmware's code has to start
        // outside it.
        world_is_running = false;
        entry();
    });
}

void resume_processor() {
    console = &Fiber::current();
    paused->switch_to();
}

void pause_processor() {
    paused = &Fiber::current();
    console->switch_to();
}

size_t read_input(std::span<char> buffer) {
    const ssize_t count = TEMP_FAILURE_RETRY(read(STDIN_FILENO, buffer.data(), buffer.size()));
    // The end of the input and a read error both give 0, which ends serve().
    return count > 0 ? static_cast<size_t>(count) : 0;
}

void write_output(std::string_view text) {
    write_all(STDOUT_FILENO, text);
}

int open_state_file(const char* name) {
    return openat(state_folder, name, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

size_t read_file(int file, std::span<uint8_t> buffer) {
    const ssize_t count = pread(file, buffer.data(), buffer.size(), 0);
    if(count < 0) fail("cannot read the state folder");
    return static_cast<size_t>(count);
}

void write_file(int file, size_t offset, std::span<const uint8_t> bytes) {
    // A short write counts as a failure too.
    if(pwrite(file, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != std::ssize(bytes)) {
        fail("cannot write to the state folder");
    }
}

void read_entropy(std::span<uint8_t> bytes) {
    if(getrandom(bytes.data(), bytes.size(), 0) != std::ssize(bytes)) fail("no random numbers");
}

void* allocate(size_t size) {
    return std::calloc(1, size);
}

void release(void* block) {
    std::free(block);
}

void fail(std::string_view message) {
    write_all(STDERR_FILENO, "qelo-sim: ");
    write_all(STDERR_FILENO, message);
    write_all(STDERR_FILENO, "\n");
    std::_Exit(EXIT_FAILURE);
}

} // namespace board
} // namespace sim
