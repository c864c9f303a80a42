/*
 * Turns lines of text into calls of registered handlers and sends back replies and events. serve()
 * cuts the input into lines and gives each to execute(), which finds the command by its first
 * word, runs its handler and then the flushers, so that bytes gathered by then go out as events
 * before the reply. Without a sink, events share one buffer with serve()'s replies, which keeps
 * the two in order.
 */
#include "sim/console.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "sim/board.h"

namespace sim {
namespace {

constexpr size_t kMaxLineLength = 1 << 20;
constexpr size_t kOutputChunk = 1 << 14;

struct Entry {
    std::string_view usage;
    Command::Handler handler;

    std::string_view name() const { return usage.substr(0, usage.find(' ')); }
};

// Other files' static constructors add to these, so they are constant-initialised.
constinit std::vector<Entry> commands;
constinit std::vector<void (*)()> flushers;

std::function<void(std::string_view)> event_sink;
std::string output;

void flush_peripherals() {
    static bool flushing = false;
    // A flusher may itself call emit(), which comes back here. The flag makes that inner call
    // return at once instead of recursing without end.
    if(std::exchange(flushing, true)) return;
    for(const auto flush : flushers) {
        flush();
    }
    flushing = false;
}

void flush_output() {
    board::write_output(output);
    output.clear();
}

Reply dispatch(std::string_view line) {
    if(line.size() > kMaxLineLength) return Reply::error("line too long");

    Arguments arguments(line);
    const auto entry = std::ranges::find(commands, arguments.word().value_or(""), &Entry::name);
    if(entry == commands.end()) return Reply::error("unknown command");

    const Reply reply = entry->handler(arguments);
    // Reply::usage() leaves the line empty as a signal. The text is filled in here, where the
    // entry is known.
    return reply.line.empty() ? Reply::error("usage: " + std::string(entry->usage)) : reply;
}

} // namespace

Reply Reply::ok(std::string_view values) {
    return {values.empty() ? "ok" : "ok " + std::string(values)};
}

Reply Reply::error(std::string_view text) {
    return {"error " + std::string(text)};
}

Command::Command(std::string_view usage, Handler handler) {
    commands.push_back({usage, handler});
}

BeforeOutput::BeforeOutput(void (*flush)()) {
    flushers.push_back(flush);
}

std::string execute(std::string_view line) {
    Reply reply = dispatch(line);
    flush_peripherals();
    return std::move(reply.line);
}

void emit(std::string_view text) {
    flush_peripherals();
    if(event_sink) return event_sink(text);
    output.append("!").append(text).append("\n");
    if(output.size() >= kOutputChunk) flush_output();
}

void emit(std::string_view text, std::span<const uint8_t> bytes) {
    emit(std::string(text).append(" ").append(to_hex(bytes)));
}

void set_event_sink(std::function<void(std::string_view)> sink) {
    event_sink = std::move(sink);
}

std::string to_hex(std::span<const uint8_t> bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text(2 * bytes.size(), '0');
    auto digit = text.begin();
    for(const uint8_t byte : bytes) {
        *digit++ = kDigits[byte >> 4];
        *digit++ = kDigits[byte & 0xF];
    }
    return text;
}

std::string to_decimal(int64_t value) {
    // The longest value, INT64_MIN, takes a minus sign and 19 digits, so 20 characters always
    // suffice.
    std::array<char, 20> text{};
    return {text.data(), std::to_chars(text.begin(), text.end(), value).ptr};
}

void serve() {
    std::string line;
    std::array<char, 4096> buffer{};
    while(const size_t count = board::read_input(buffer)) {
        for(std::string_view input(buffer.data(), count);;) {
            const size_t end = input.find('\n');
            // An overlong line stops growing at most one buffer past the limit, which is still
            // long enough for dispatch() to refuse it.
            if(line.size() <= kMaxLineLength) line += input.substr(0, end);
            // The unfinished part waits in `line` for the next read. Text after the last newline
            // is not executed when the input ends.
            if(end == std::string_view::npos) break;
            input.remove_prefix(end + 1);

            const std::string reply = execute(line);
            output.append(reply).append("\n");
            flush_output();
            line.clear();
        }
    }
}

} // namespace sim
