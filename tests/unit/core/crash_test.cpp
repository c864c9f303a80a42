/*
 * Crashes on purpose in different states and matches the printed report against regular
 * expressions. The first tests fix its layout and messages, in a thread and in an interrupt. The
 * later ones install log handlers that hang or crash, and check that the system still halts.
 */
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "tests/unit/harness/harness.h"

namespace {

void hang(const uint8_t*, size_t, void*) {
    kova_delay_tick(KovaWaitForever);
}

void crash(const uint8_t*, size_t, void*) {
    kova_crash("handler");
}

TEST(Crash, TheReportNamesTheThreadAndShowsTheRegistersAndMemory) {
    EXPECT_CRASH(kova_crash("Out of cheese"),
                 "\r\n\033\\[0;31m\\[CRASH]\\[Test] Out of cheese"
                 "(\r\n\tr[0-9]+ : [0-9a-f]+){12}\r\n\tlr : [0-9a-f]+"
                 "\r\n\tstack watermark: [0-9]+"
                 "\r\n\t     heap total: 313136\r\n\t      heap free: [0-9]+"
                 "\r\n\t heap watermark: [0-9]+\r\n\n"
                 "No additional crash handler defined.\r\n"
                 "\r\nSystem halted. Connect debugger for more info\r\n\033\\[0m\r\n$");
}

TEST(Crash, EachKindOfCheckHasItsMessage) {
    EXPECT_CRASH(kova_check(false), "] kova_check failed\r");
    EXPECT_CRASH(kova_assert(false), "] kova_assert failed\r");
    EXPECT_CRASH(kova_crash(), "] Fatal Error\r");
}

TEST(Crash, AnInterruptIsNamedAndHasNoStackLine) {
    // The heap lines follow lr directly in this pattern, which leaves no room for a stack
    // watermark.
    EXPECT_CRASH(harness::in_interrupt([] { kova_crash("Late"); }),
                 "\\[ISR TIMER3] Late.*lr : [0-9a-f]+\r\n\t     heap total");
}

TEST(Crash, TheReportGetsPastAHandlerThatHangsWithTheLogLocked) {
    const auto crash_while_locked = [] {
        EXPECT_TRUE(kova_log_add_handler({hang, nullptr}));
        // This thread stays in `hang`, inside its log call, so the crash must report without
        // waiting for it.
        const harness::Thread stuck([] { kova_log_puts("never seen"); }, KovaThreadPriorityHigh);
        kova_crash("Seen");
    };
    EXPECT_CRASH(crash_while_locked(), "\\[Test] Seen.*System halted");
}

TEST(Crash, AHandlerThatCrashesIsReportedOnce) {
    const auto log_into_crash = [] {
        EXPECT_TRUE(kova_log_add_handler({crash, nullptr}));
        kova_log_puts("x");
    };
    // The pattern has room for two capital Cs, in "CRASH" and in the last line's "Connect", so a
    // second report would not match.
    EXPECT_CRASH(log_into_crash(), "^[^C]*CRASH]\\[Test] handler[^C]*System halted. C[^C]*$");
}

TEST(Crash, TheSystemHaltsEvenIfTheLogPortCrashes) {
    const auto crash_into_crash = [] {
        EXPECT_TRUE(kova_log_add_port_handler({crash, nullptr}));
        kova_crash();
    };
    // The output path itself fails here, so the empty pattern accepts whatever text got out.
    EXPECT_CRASH(crash_into_crash(), "");
}

} // namespace
