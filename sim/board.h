/// What differs between the boards. sim/linux and sim/m4 each define all of this, and also
/// enter_world and in_world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace sim::board {

/// Waits for standard input; returns 0 at its end.
size_t read_input(std::span<char> buffer);
void write_output(std::string_view text);

/// Opens a file in the state folder for reading and writing, and makes it if it is missing.
int open_state_file(const char* name);

/// Reads from the start, and returns how much there was.
size_t read_file(int file, std::span<uint8_t> buffer);
void write_file(int file, size_t offset, std::span<const uint8_t> bytes);

void read_entropy(std::span<uint8_t> bytes);

/// The world's heap. Blocks come zero-filled.
void* allocate(size_t size);
void release(void* block);

/// Ends the process with a message on the standard error.
[[noreturn]] void fail(std::string_view message);

/// The console and the processor take turns. The console calls resume_processor, which the first
/// time releases the reset. It returns when world code on the processor's side calls
/// pause_processor, which in turn returns at the next resume_processor.
void resume_processor();
void pause_processor();

} // namespace sim::board

// The processor's port defines these two.
namespace sim::processor {

inline constexpr uint8_t kSysTickException = 15;
inline constexpr uint8_t kFirstIrqException = 16;

/// Makes an exception pending. Called from the world.
void pend(uint8_t exception);

/// Runs handlers: on the M4 that of the active exception; on Linux, where the board calls it each
/// time it leaves the world, those of all the pending exceptions that the masks let through.
void dispatch();

} // namespace sim::processor
