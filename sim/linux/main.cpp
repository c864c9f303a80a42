#include <cstdlib>

#include "sim/board.h"
#include "sim/console.h"
#include "sim/linux/start.h"

/// The firmware's `main`, as platform/libc/linux/bindings.h renames it.
int firmware_main();

int main(int argc, char** argv) {
    if(argc != 2) sim::board::fail("usage: qelo-sim STATE_DIR");
    sim::board::power_on(argv[1], [] { firmware_main(); });
    sim::serve();
    std::_Exit(EXIT_SUCCESS); // A power cut: no destructor runs.
}
