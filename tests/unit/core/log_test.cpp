/*
 * Checks how log lines and raw output reach the registered handlers. A fixture registers a
 * collector that turns each handler call into one list element, so a test sees not just the text
 * but how it was cut into writes. Further tests add a second handler to look at order, or a slow
 * one to stretch a line in time while an interrupt and another thread try to write. That last test
 * compares the harness's own log text instead of the collected list.
 */
#include "lib/kova/core/log.h"

#include <gmock/gmock.h>

#include "lib/kova/core/kernel.h"
#include "tests/unit/harness/harness.h"

namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::MatchesRegex;
using Writes = std::vector<std::string>;

void collect(const uint8_t* data, size_t size, void* writes) {
    static_cast<Writes*>(writes)->emplace_back(data, data + size);
}

// Two ticks per write stretch a line over several ticks, which gives other writers time to try to
// get in between.
void dawdle(const uint8_t*, size_t, void*) {
    kova_delay_tick(2);
}

// A handler is identified by its callback and context together, so the destructor passes the same
// pair again. The list's address is that context; the destructor body runs before members are
// destroyed, so the handler is gone before the list is.
class Log : public testing::Test {
protected:
    Log() {
        harness::take_log();
        EXPECT_TRUE(kova_log_add_handler({collect, &writes}));
    }
    ~Log() override { EXPECT_TRUE(kova_log_remove_handler({collect, &writes})); }

    Writes writes;
};

TEST_F(Log, ALineIsAHeadAMessageAndAnEnd) {
    // Moves the clock to a known tick for the head. The clock must not be past 12345 yet, or the
    // unsigned difference wraps into a huge delay.
    kova_delay_tick(12345 - kova_get_tick());
    KOVA_LOG_W("Wifi", "%s %lu", "channel", uint32_t{11});
    EXPECT_THAT(writes, ElementsAre("12345 \033[0;33m[W][Wifi] \033[0m", "channel 11", "\r\n"));
}

TEST_F(Log, NoHandlerGetsAnEmptyWrite) {
    // An empty message drops out of the usual three writes, leaving head and end, and the empty
    // raw text adds nothing.
    KOVA_LOG_E("Tag", "");
    kova_log_puts("");
    EXPECT_THAT(writes, ElementsAre(EndsWith("\033[0;31m[E][Tag] \033[0m"), "\r\n"));
}

TEST_F(Log, TheLevelFiltersLinesButNotRawOutput) {
    kova_log_set_level(KovaLogLevelDefault);
    EXPECT_EQ(kova_log_get_level(), KovaLogLevelInfo);
    KOVA_LOG_D("Tag", "hidden");
    KOVA_LOG_I("Tag", "shown");
    kova_log_set_level(KovaLogLevelNone);
    KOVA_LOG_E("Tag", "hidden");
    kova_log_putu32(4294967295);
    kova_log_puthex32(0x1F);
    kova_log_puthex32(0);
    // The wildcard stands for the head of the one line that passed; both hidden lines leave no
    // head or end behind.
    EXPECT_THAT(writes, ElementsAre(testing::_, "shown", "\r\n", "4294967295", "1f", "0"));
}

TEST_F(Log, HandlersAreUniqueAndTheNewestComesFirst) {
    const auto mark = [](const uint8_t*, size_t, void* list) {
        static_cast<Writes*>(list)->emplace_back("newer");
    };
    EXPECT_FALSE(kova_log_add_handler({collect, &writes}));
    EXPECT_TRUE(kova_log_add_handler({mark, &writes}));
    kova_log_puts("one");
    EXPECT_TRUE(kova_log_remove_handler({mark, &writes}));
    EXPECT_FALSE(kova_log_remove_handler({mark, &writes}));
    kova_log_puts("two");
    EXPECT_THAT(writes, ElementsAre("newer", "one", "two"));
}

TEST_F(Log, NothingCutsIntoALine) {
    harness::in_interrupt([] {
        kova_log_puts("raw ");
        KOVA_LOG_E("Tag", "dropped");
    });
    EXPECT_TRUE(kova_log_add_handler({dawdle, nullptr}));
    {
        // At high priority this thread starts its line first and is then held up in the slow
        // handler. Raw text from an interrupt cannot wait and is dropped, while the second line
        // waits its turn.
        const harness::Thread slow([] { KOVA_LOG_I("A", "first"); }, KovaThreadPriorityHigh);
        harness::in_interrupt([] { kova_log_puts("dropped"); });
        KOVA_LOG_I("B", "second");
    }
    EXPECT_THAT(harness::take_log(),
                MatchesRegex("raw [^A-Za-ln-z]*I..A[^\n]*first\r\n[^\n]*second\r\n"));
}

TEST_F(Log, LevelsAndTheirNamesConvertBothWays) {
    // The names are listed in the order of their values, from 0 for default to 6 for trace, which
    // makes 7 the first value without a name.
    uint8_t number = 0;
    for(const char* name : {"default", "none", "error", "warn", "info", "debug", "trace"}) {
        KovaLogLevel level{};
        const char* text = nullptr;
        ASSERT_TRUE(kova_log_level_from_string(name, &level));
        ASSERT_TRUE(kova_log_level_to_string(level, &text));
        EXPECT_EQ(level, number++);
        EXPECT_STREQ(text, name);
    }
    EXPECT_FALSE(kova_log_level_from_string("Warn", nullptr));
    EXPECT_FALSE(kova_log_level_to_string(KovaLogLevel{7}, nullptr));
}

} // namespace
