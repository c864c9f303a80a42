#include "tests/fuzz/mutator.h"

#include <array>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t capacity);

namespace fuzz {
namespace {

constexpr size_t kMostChanges = 8;
constexpr size_t kMostSteps = 48;
constexpr size_t kLongestStep = 2800;
constexpr std::array<uint8_t, 12> kEdges = {0, 1, 2, 3, 4, 8, 16, 32, 0x7F, 0x80, 0xFE, 0xFF};

std::string script_of(std::span<const std::string> lines) {
    std::string script;
    for(const std::string& line : lines.first(std::min(lines.size(), kMostSteps))) {
        script += line + '\n';
    }
    return script;
}

/// libFuzzer's own mutations, which draw on the dictionary.
void scramble(Bytes& bytes) {
    const size_t size = bytes.size();
    bytes.resize(2 * size + 32);
    bytes.resize(LLVMFuzzerMutate(bytes.data(), size, bytes.size()));
}

} // namespace

Mutator::Mutator(std::span<const Verb> verbs, const std::filesystem::path& seeds) : verbs_(verbs) {
    for(const std::filesystem::path& file : files_at(seeds)) {
        std::ranges::move(lines_of(read_file(file)), std::back_inserter(stock_));
    }
}

std::string Mutator::mutate(std::string_view script, unsigned seed) {
    random_.seed(seed);
    Lines lines = lines_of(script);
    for(size_t left = 1 + below(kMostChanges); left > 0; --left) {
        if(lines.empty()) lines.push_back(stock_[below(stock_.size())]);
        change(lines);
    }
    return script_of(lines);
}

std::string Mutator::cross(std::string_view first, std::string_view second, unsigned seed) {
    random_.seed(seed);
    Lines lines = lines_of(first);
    lines.resize(below(lines.size() + 1));
    const Lines others = lines_of(second);
    lines.insert(lines.end(), others.begin() + below(others.size() + 1), others.end());
    return script_of(lines);
}

void Mutator::change(Lines& lines) {
    const auto place = lines.begin() + below(lines.size());
    switch(below(10)) {
    case 0:
        lines.erase(place, place + 1 + below(lines.end() - place));
        break;
    case 1:
        lines.erase(place);
        break;
    case 2:
        lines.insert(place + below(2), stock_[below(stock_.size())]);
        break;
    case 3:
        lines.insert(place + below(2), mutated(stock_[below(stock_.size())]));
        break;
    case 4:
        lines.insert(place, 1 + below(4), std::string(lines[below(lines.size())]));
        break;
    case 5:
        lines.insert(place + below(2), mutated(*place));
        break;
    default:
        *place = mutated(*place);
    }
}

std::string Mutator::mutated(const std::string& line) {
    Step step = parse(line);
    Bytes& bytes = step.bytes;
    if(below(32) == 0) step.verb = verbs_[below(verbs_.size())].name;
    do {
        switch(bytes.empty() ? 0 : below(10)) {
        case 1:
        case 2:
            bytes[below(bytes.size())] = kEdges[below(kEdges.size())];
            break;
        case 3:
            bytes[below(bytes.size())] += below(2) ? 1 : -1;
            break;
        case 4:
            splice(bytes);
            break;
        case 5:
            resize_counted_field(bytes);
            break;
        case 6:
            bytes.resize(below(below(4) ? bytes.size() : kLongestStep), bytes.back());
            break;
        default:
            scramble(bytes);
        }
    } while(below(3) == 0);
    return format({step.verb, sized(bytes, std::min(bytes.size(), kLongestStep))});
}

void Mutator::splice(Bytes& bytes) {
    const Bytes donor = parse(stock_[below(stock_.size())]).bytes;
    View piece = View(donor).subspan(below(donor.size() + 1));
    piece = piece.first(below(piece.size() + 1));
    bytes.insert(bytes.begin() + below(bytes.size() + 1), piece.begin(), piece.end());
}

/// Takes some byte for the length of what follows it, as in TLV and DNS, and changes both together.
void Mutator::resize_counted_field(Bytes& bytes) {
    for(size_t at = below(bytes.size()); at < bytes.size(); ++at) {
        if(bytes[at] == 0 || bytes[at] >= bytes.size() - at) continue;
        const View field = View(bytes).subspan(at + 1, bytes[at]);
        const auto size = static_cast<uint8_t>(below(2) ? below(256) : field.size() + below(3) - 1);
        bytes = join({View(bytes).first(at), Bytes{size}, sized(field, size),
                      View(bytes).subspan(at + 1 + field.size())});
        return;
    }
}

} // namespace fuzz
