// Keystrokes, in a session at its first prompt on a device that is on the air.

#include "tests/fuzz/ble.h"
#include "tests/fuzz/board.h"
#include "tests/fuzz/target.h"
#include "tests/fuzz/terminal.h"

namespace fuzz {
namespace {

/// Types a line, and gives its command a moment.
void line(View bytes) {
    type(join({bytes, text("\r")}));
    run(20ms);
}

const Target kShell({
    .name = "shell",
    .start = "online",
    .verbs = {{"keys", type},
              {"line", line},
              {"phone", phone_acts},
              {"reopen", [](View) { expect_new_session(); }}},
    .check = expect_new_session,
    .stops = {"Crash CLI command invoked"},
});

} // namespace
} // namespace fuzz
