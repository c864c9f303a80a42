#include "applications/services/input/input.h"

#include "lib/kova/core/record.h"
#include "tests/unit/harness/harness.h"

namespace {

// A reader that outranks the service takes over the moment the record appears, so it sees only
// what the service had done before creating it.
TEST(Input, WhoeverOpensTheRecordFirstSeesTheControlsHeldAtStart) {
    harness::command("pin gpio_sw_start_pause low");
    int buttons = 0;
    harness::Thread reader{[&] {
                               auto* input = static_cast<Input*>(kova_record_open(RECORD_INPUT));
                               buttons = input_get_absolute_state(input).buttons;
                               kova_record_close(RECORD_INPUT);
                           },
                           KovaThreadPriorityHigh};

    // It never ends: it goes on to wait for the host link, which this test leaves out.
    kova_thread_start(kova_thread_alloc_service("InputSrv", 1024, input_srv, nullptr));
    reader.join();
    EXPECT_EQ(buttons, InputButtonMaskStart);
}

} // namespace
