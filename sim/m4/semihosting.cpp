// The M4 board's input, output and files, by asking the emulator. The launcher starts that inside
// the state folder.

#include "sim/m4/semihosting.h"

#include <array>
#include <bit>
#include <cstring>

#include "sim/board.h"

namespace sim {
namespace {

enum class Operation : uint32_t {
    Open = 0x01,
    Close = 0x02,
    Write = 0x05,
    Read = 0x06,
    Seek = 0x0A,
    Exit = 0x18,
};

/// As fopen's "rb", "r+b", "w" and "a".
enum class Mode : uint32_t {
    Read = 1,
    Update = 3,
    Write = 4,
    Append = 8,
};

/// The standard input, output or error, by the mode that it is opened in.
constexpr const char* kTerminal = ":tt";

// The operation goes in through r0 and the answer comes back in it, so r0 is both an input and an
// output of the asm. The "memory" clobber makes the compiler store the parameter block and the
// buffers before the breakpoint, and reload afterwards what the emulator may have filled.
int request(Operation operation, uintptr_t parameter) {
    register auto r0 asm("r0") = static_cast<int>(operation);
    register uintptr_t r1 asm("r1") = parameter;
    asm volatile("bkpt 0xAB" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

// Lays the arguments out as consecutive 32-bit words on the stack and passes their address. The
// block has to live only until request() returns. An argument of another size, such as a uint64_t,
// fails the assertion instead of shifting the words after it.
template <typename... Words>
int request_with(Operation operation, Words... words) {
    static_assert(((sizeof(Words) == 4) && ...));
    const std::array block = {std::bit_cast<uint32_t>(words)...};
    return request(operation, reinterpret_cast<uintptr_t>(block.data()));
}

int open(const char* name, Mode mode) {
    return request_with(Operation::Open, name, mode, std::strlen(name));
}

/// Reads and writes answer with the number of bytes that they left out.
size_t transfer(Operation operation, int file, const void* data, size_t size) {
    // An answer of -1 turns into the largest size_t, which exceeds the size and so counts as
    // nothing moved. Of 100 bytes with 30 left out, 70 were moved.
    const auto left = static_cast<size_t>(request_with(operation, file, data, size));
    return left <= size ? size - left : 0;
}

// Carries on after a partial write with what is left, and gives up once a write moves nothing, as
// it would otherwise loop forever. Empty data succeeds without a request.
bool write_all(int file, const void* data, size_t size) {
    for(const auto* next = static_cast<const char*>(data); size > 0;) {
        const size_t count = transfer(Operation::Write, file, next, size);
        if(count == 0) return false;
        next += count;
        size -= count;
    }
    return true;
}

} // namespace

void semihosting::exit(bool success) {
    constexpr uintptr_t kApplicationExit = 0x20026;
    constexpr uintptr_t kRunTimeError = 0x20023;
    // The loop keeps the promise of [[noreturn]] even if the request comes back.
    for(;;) {
        request(Operation::Exit, success ? kApplicationExit : kRunTimeError);
    }
}

namespace board {

size_t read_input(std::span<char> buffer) {
    static const int input = open(kTerminal, Mode::Read);
    return transfer(Operation::Read, input, buffer.data(), buffer.size());
}

void write_output(std::string_view text) {
    static const int output = open(kTerminal, Mode::Write);
    if(!write_all(output, text.data(), text.size())) semihosting::exit(false);
}

int open_state_file(const char* name) {
    // Append creates a missing file and leaves the content of an existing one alone, while Update
    // needs the file to exist but can write at any offset. Hence the two steps.
    request_with(Operation::Close, open(name, Mode::Append));
    return open(name, Mode::Update);
}

size_t read_file(int file, std::span<uint8_t> buffer) {
    // Reading starts at the beginning whatever was read or written before, so a file longer than
    // the buffer yields just its first part.
    request_with(Operation::Seek, file, 0);
    return transfer(Operation::Read, file, buffer.data(), buffer.size());
}

void write_file(int file, size_t offset, std::span<const uint8_t> bytes) {
    request_with(Operation::Seek, file, offset);
    if(!write_all(file, bytes.data(), bytes.size())) fail("cannot write to the state folder");
}

void read_entropy(std::span<uint8_t> bytes) {
    static const int source = open("/dev/urandom", Mode::Read);
    // A short read counts as a failure too, so that no caller goes on with a partly filled buffer.
    if(transfer(Operation::Read, source, bytes.data(), bytes.size()) != bytes.size()) {
        fail("no random numbers");
    }
}

void fail(std::string_view message) {
    const int errors = open(kTerminal, Mode::Append);
    // The results of these writes are ignored, since there is nowhere left to report an error and
    // the exit follows anyway.
    for(const std::string_view piece : {std::string_view("qelo-sim: "), message, {"\n"}}) {
        write_all(errors, piece.data(), piece.size());
    }
    semihosting::exit(false);
}

} // namespace board
} // namespace sim
