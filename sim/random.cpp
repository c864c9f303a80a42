#include "sim/random.h"

#include <random>

#include "sim/board.h"
#include "sim/console.h"

namespace sim {
namespace {

// The standard fixes this engine's sequence, so both boards draw the same numbers.
std::optional<std::mt19937_64> seeded;

Reply seed(Arguments& arguments) {
    const std::optional value = arguments.number(0, INT64_MAX);
    if(!value || !arguments.done()) return Reply::usage();
    seeded.emplace(*value);
    return Reply::ok();
}

const Command kSeed("seed N", seed);

} // namespace

void fill_random(std::span<uint8_t> bytes) {
    if(!seeded) return board::read_entropy(bytes);
    for(uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>((*seeded)());
    }
}

} // namespace sim
