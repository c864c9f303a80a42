/*
 * Parses a command's arguments from the front of `rest_`, one blank-separated word at a time.
 * `number` and `hex` build on `word`, so they use up their word even when it does not convert.
 * Callers read in order and then ask `done` whether anything is left.
 */
#include <algorithm>
#include <charconv>

#include "sim/console.h"

namespace sim {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

/// Above 15 for anything but a hexadecimal digit.
unsigned nibble(char c) {
    if(c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    // Setting this bit turns 'A' to 'F' into 'a' to 'f': 'B' is 0x42, becomes 0x62 and gives 11.
    const int lower = c | 0x20;
    return lower >= 'a' && lower <= 'f' ? static_cast<unsigned>(lower - 'a' + 10) : 16;
}

bool remove_prefix(std::string_view& text, std::string_view prefix) {
    if(!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

} // namespace

std::optional<std::string_view> Arguments::word() {
    const auto start = std::ranges::find_if_not(rest_, is_blank);
    const auto end = std::find_if(start, rest_.end(), is_blank);
    if(start == end) return std::nullopt;
    rest_ = {end, rest_.end()};
    return std::string_view(start, end);
}

std::optional<int64_t> Arguments::number(int64_t min, int64_t max) {
    std::string_view digits = word().value_or("");
    const bool negative = remove_prefix(digits, "-");
    const int base = remove_prefix(digits, "0x") ? 16 : 10;

    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), magnitude, base);
    // A missing word or a bare "0x" fails here as empty, and "12x" for its tail. The limit keeps
    // the signed conversion from overflowing. "-0x10" gives -16.
    if(error != std::errc() || end != digits.end() || magnitude > INT64_MAX) return std::nullopt;

    const int64_t value = static_cast<int64_t>(magnitude) * (negative ? -1 : 1);
    if(value < min || value > max) return std::nullopt;
    return value;
}

std::optional<Bytes> Arguments::hex() {
    const std::optional digits = word();
    if(!digits || digits->size() % 2 != 0) return std::nullopt;

    Bytes bytes(digits->size() / 2);
    for(size_t i = 0; i < bytes.size(); ++i) {
        const unsigned high = nibble((*digits)[2 * i]);
        const unsigned low = nibble((*digits)[2 * i + 1]);
        if(high > 15 || low > 15) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return bytes;
}

bool Arguments::done() const {
    return std::ranges::all_of(rest_, is_blank);
}

} // namespace sim
