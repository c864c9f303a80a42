// qelo-replay STAGE TARGET PATH: runs one input, or a folder of them, each in a fork of its own.

#include <cstdlib>
#include <iostream>

#include <sys/wait.h>
#include <unistd.h>

#include "sim/board.h"
#include "tests/fuzz/runner.h"
#include "tests/fuzz/script.h"

namespace {

/// By the wall clock: only a loop that never lets device time pass should come near it.
constexpr unsigned kSecondsForAnInput = 120;

bool survives(std::string_view script) {
    fuzz::restore_state_folder();
    const pid_t child = fork();
    if(child == 0) {
        alarm(kSecondsForAnInput);
        fuzz::perform(script);
        std::_Exit(EXIT_SUCCESS);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && status == 0;
}

} // namespace

int main(int argc, char** argv) {
    if(argc != 4) sim::board::fail("usage: qelo-replay STAGE TARGET PATH");
    fuzz::prepare(fuzz::Target::named(argv[2]), argv[1]);

    int status = EXIT_SUCCESS;
    for(const std::filesystem::path& file : fuzz::files_at(argv[3])) {
        const bool survived = survives(fuzz::read_file(file));
        std::cerr << file.string() << (survived ? ": ok" : ": FAILED") << std::endl;
        if(!survived) status = EXIT_FAILURE;
    }
    std::_Exit(status); // A power cut: no destructor runs.
}
