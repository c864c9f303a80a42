#include "tests/fuzz/script.h"

#include <fstream>
#include <map>
#include <sstream>

#include "sim/board.h"
#include "sim/console.h"

namespace fuzz {
namespace {

constexpr ptrdiff_t kShortestText = 4;

std::map<std::string, Bytes, std::less<>> values;

std::string_view take_until(std::string_view& rest, char end) {
    const std::string_view taken = rest.substr(0, rest.find(end));
    rest.remove_prefix(std::min(rest.size(), taken.size() + 1));
    return taken;
}

Bytes take_token(std::string_view& rest) {
    if(rest.starts_with('"')) {
        rest.remove_prefix(1);
        return text(take_until(rest, '"'));
    }
    const std::string_view word = take_until(rest, ' ');
    if(word.empty()) return {};
    if(word.starts_with('$')) return value(word.substr(1));

    const std::optional bytes = sim::Arguments(word).hex();
    if(!bytes) sim::board::fail("not hexadecimal: " + std::string(word));
    return *bytes;
}

bool is_quotable(uint8_t byte) {
    return byte >= ' ' && byte <= '~' && byte != '"';
}

} // namespace

std::set<std::filesystem::path> files_at(const std::filesystem::path& path) {
    if(!is_directory(path)) return {path};
    return {std::filesystem::directory_iterator(path), {}};
}

std::string read_file(const std::filesystem::path& path) {
    const std::ifstream file(path);
    if(!file) sim::board::fail("cannot read " + path.string());
    return (std::ostringstream() << file.rdbuf()).str();
}

std::vector<std::string> lines_of(std::string_view script) {
    std::vector<std::string> lines;
    while(!script.empty()) {
        const std::string_view line = take_until(script, '\n');
        if(!line.empty() && !line.starts_with('#')) lines.emplace_back(line);
    }
    return lines;
}

Bytes bytes_of(std::string_view spelling) {
    Bytes bytes;
    while(!spelling.empty() && !spelling.starts_with('#')) {
        std::ranges::copy(take_token(spelling), std::back_inserter(bytes));
    }
    return bytes;
}

Step parse(std::string_view line) {
    const std::string_view verb = take_until(line, ' ');
    return {std::string(verb), bytes_of(line)};
}

std::string format(const Step& step) {
    std::string line = step.verb;
    const auto end = step.bytes.end();
    for(auto start = step.bytes.begin(); start != end;) {
        const auto words = std::search_n(start, end, kShortestText, 0,
                                         [](uint8_t byte, int) { return is_quotable(byte); });
        if(words != start) line += " " + sim::to_hex({start, words});
        start = std::find_if_not(words, end, is_quotable);
        if(start != words) line += " \"" + std::string(words, start) + '"';
    }
    return line;
}

void define(std::string name, Bytes bytes) {
    values[std::move(name)] = std::move(bytes);
}

const Bytes& value(std::string_view name) {
    const auto found = values.find(name);
    if(found == values.end()) sim::board::fail("no such value: " + std::string(name));
    return found->second;
}

} // namespace fuzz
