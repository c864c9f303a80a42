// What the system's own commands never ask of the shell. The rest is in the system tests.

#include <gmock/gmock.h>

#include "lib/cli/shell/cli_shell.h"
#include "lib/kova/core/kernel.h"
#include "tests/unit/harness/harness.h"

using testing::HasSubstr;

namespace {

// A running shell with the test at the other end of its pipe, in the place of a terminal. The
// shell frees its own end when it exits; `terminal` owns the other.
struct Session {
    explicit Session(CliRegistry* registry) {
        const auto [ours, theirs] = pipe_alloc(1024, 1);
        terminal.reset(ours);
        shell.reset(cli_shell_alloc([](void*) {}, nullptr, theirs, registry, nullptr));
        cli_shell_free_pipe_on_exit(shell.get());
        cli_shell_start(shell.get());
    }

    ~Session() {
        // The broken pipe is what ends the shell, and a running `wait` with it. Joining first
        // would wait for a shell that still has its terminal.
        terminal.reset();
        cli_shell_join(shell.get());
    }

    std::string type(std::string_view keys) const {
        EXPECT_EQ(pipe_send(terminal.get(), keys.data(), keys.size()), keys.size());
        // Gives the shell time to react. Only what has arrived by then is returned; later output
        // is left for the next call.
        kova_delay_ms(20);
        std::string output(pipe_bytes_available(terminal.get()), '\0');
        EXPECT_EQ(pipe_receive(terminal.get(), output.data(), output.size()), output.size());
        return output;
    }

    void notify(const char* text) const {
        const kova::Owned<KovaString> message{kova_string_alloc_set_str(text)};
        cli_shell_notification_print(shell.get(), message.get());
    }

    kova::Owned<PipeSide> terminal;
    kova::Owned<CliShell> shell;
};

class CliShellTest : public testing::Test {
protected:
    /// Adds `wait`, which counts its runs and lasts until Ctrl+C.
    void add_wait(CliCommandFlag flags) {
        const auto wait = [](PipeSide* pipe, KovaString*, void* count) {
            ++*static_cast<int*>(count);
            while(!cli_is_pipe_broken_or_is_etx_next_char(pipe)) {
                kova_delay_ms(1);
            }
        };
        cli_registry_add_command(registry.get(), "wait", flags, wait, &runs);
    }

    // Outlives the sessions: they are locals of the tests, so their shells are joined before the
    // registry goes.
    kova::Owned<CliRegistry> registry{cli_registry_alloc()};
    int runs = 0;
};

TEST_F(CliShellTest, ExclusiveCommandRunsInOneShellAtATime) {
    add_wait(CliCommandFlagDefault);
    add_wait(CliCommandFlagExclusive); // Replaces the first.
    const Session first(registry.get());
    const Session second(registry.get());

    first.type("wait\r");
    EXPECT_THAT(second.type("wait\r"), HasSubstr("`wait` can only be run once"));
    first.type("\x03");
    second.type("wait\r");
    // One run in each shell. The refused attempt added nothing, and the second shell got its turn
    // only after Ctrl+C ended the first run.
    EXPECT_EQ(runs, 2);
}

TEST_F(CliShellTest, NotificationIsTaggedByLineAndRedrawsTheInput) {
    const Session session(registry.get());
    session.type("ab\x1b[D");
    session.notify("one\r\n");
    // The text holds two lines, the second empty, and both get the tag. The prompt fills columns 1
    // to 3 and `a` column 4, so the cursor, which was moved left once, goes back to column 5, on
    // the `b`.
    EXPECT_EQ(session.type(""), "\x1b[1G\x1b[96m[notification]\x1b[0m one\x1b[0m\x1b[0K\r\n"
                                "\x1b[96m[notification]\x1b[0m \x1b[0m\x1b[0K\r\n"
                                "\x1b[1G>: ab\x1b[0K\x1b[5G");
}

TEST_F(CliShellTest, NotificationsReturnWhenTheShellEndsOrHasEnded) {
    add_wait(CliCommandFlagDefault);
    Session session(registry.get());
    session.type("wait\r");
    {
        const auto notify = [&] { session.notify("held up by the command"); };
        const harness::Thread callers[] = {harness::Thread(notify), harness::Thread(notify),
                                           harness::Thread(notify), harness::Thread(notify)};
        // Lets the callers get into the print while `wait` still holds the shell, so that breaking
        // the pipe has calls to release.
        kova_delay_ms(10);
        session.terminal.reset();
    }
    cli_shell_join(session.shell.get());
    session.notify("too late");
}

TEST_F(CliShellTest, InputThatWaitsInABrokenPipeIsStillCarriedOut) {
    add_wait(CliCommandFlagDefault);
    {
        const Session session(registry.get());
        // Gives the shell time to start and takes its first output out of the pipe before the
        // commands go in.
        session.type("");
        EXPECT_EQ(pipe_send(session.terminal.get(), "wait\rwait\r", 10), 10U);
    }
    // The session broke the pipe right after the send and then joined the shell, so the count is
    // final. `wait` counts itself before it looks at the pipe, so a run that ends at once still
    // shows.
    EXPECT_EQ(runs, 2);
}

TEST_F(CliShellTest, RegistryRefusesWhatNoShellCouldRun) {
    const auto add = [&](const char* name, CliCommandFlag flags) {
        cli_registry_add_command(
            registry.get(), name, flags, [](auto...) {}, nullptr);
    };
    EXPECT_CRASH(add("two words", CliCommandFlagDefault), "kova_check failed");
    EXPECT_CRASH(add("a", CliCommandFlagUseShellThread | CliCommandFlagDontAttachStdio),
                 "kova_check failed");
}

} // namespace
