// qelo-fuzz STAGE TARGET SEEDS [libFuzzer's arguments]: the search for new inputs.

#include <cstdlib>
#include <optional>

#include "sim/board.h"
#include "tests/fuzz/mutator.h"
#include "tests/fuzz/runner.h"
#include "tests/fuzz/snapshot.h"

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*test)(const uint8_t*, size_t));

namespace {

std::optional<fuzz::Mutator> mutator;

std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Keeps as many whole lines as fit.
size_t deliver(std::string_view script, uint8_t* out, size_t capacity) {
    script = script.substr(0, capacity);
    script = script.substr(0, script.rfind('\n') + 1);
    std::ranges::copy(script, out);
    return script.size();
}

int test_one_input(const uint8_t* data, size_t size) {
    fuzz::restore_state_folder();
    const fuzz::snapshot::Excursion excursion;
    fuzz::perform(as_text(data, size));
    return 0;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t capacity,
                                          unsigned seed) {
    return deliver(mutator->mutate(as_text(data, size), seed), data, capacity);
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* first, size_t first_size,
                                            const uint8_t* second, size_t second_size, uint8_t* out,
                                            size_t capacity, unsigned seed) {
    return deliver(mutator->cross(as_text(first, first_size), as_text(second, second_size), seed),
                   out, capacity);
}

int main(int argc, char** argv) {
    if(argc < 4) sim::board::fail("usage: qelo-fuzz STAGE TARGET SEEDS [ARGUMENT...]");
    const auto& target = fuzz::Target::named(argv[2]);
    fuzz::prepare(target, argv[1]);
    fuzz::snapshot::take();
    mutator.emplace(target.verbs, argv[3]);
    on_exit([](int status, void*) { std::_Exit(status); }, nullptr); // No destructor may run.

    // libFuzzer adds what it finds to the first folder that it is given, so the seeds go last.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 4, argv + argc);
    arguments.push_back(argv[3]);
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    return LLVMFuzzerRunDriver(&argc, &argv, test_one_input);
}
