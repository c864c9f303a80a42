/// The line protocol: commands in, replies and events out. See docs/boards.md.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

/// The words after a command's name. Each reader takes one, and gives nothing when it is missing or
/// malformed.
class Arguments {
public:
    explicit Arguments(std::string_view text) : rest_(text) {}

    std::optional<std::string_view> word();

    /// Decimal, or hexadecimal after 0x; either may follow a minus sign. The limits are inclusive.
    std::optional<int64_t> number(int64_t min, int64_t max);

    std::optional<Bytes> hex();

    /// Whether no word is left.
    bool done() const;

private:
    std::string_view rest_;
};

/// The line that ends a command.
struct Reply {
    static Reply ok(std::string_view values = {});
    static Reply error(std::string_view text);

    /// An error that shows the command's usage.
    static Reply usage() { return {}; }

    std::string line;
};

/// A static object of this class adds a command. A handler checks all its arguments before it
/// changes anything.
class Command {
public:
    using Handler = Reply (*)(Arguments& arguments);

    /// The first word of `usage` is the name, as in "run MS".
    Command(std::string_view usage, Handler handler);
};

/// A static object of this class is for a peripheral that gathers bytes into long events: `flush`
/// runs before any event and any reply is sent, so that nothing overtakes those bytes.
class BeforeOutput {
public:
    explicit BeforeOutput(void (*flush)());
};

/// Carries out one command line and returns its reply.
std::string execute(std::string_view line);

/// Sends an event; `text` is without the leading "!".
void emit(std::string_view text);

/// Sends `text`, a blank, and `bytes` in hexadecimal.
void emit(std::string_view text, std::span<const uint8_t> bytes);

/// Hands events to `sink` instead of the standard output, for tests in the same process.
void set_event_sink(std::function<void(std::string_view)> sink);

/// In lower case.
std::string to_hex(std::span<const uint8_t> bytes);

std::string to_decimal(int64_t value);

/// Answers commands until the input ends.
void serve();

} // namespace sim
