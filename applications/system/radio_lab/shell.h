/// The life of a laboratory command that stays in a nested shell.
#pragma once

#include <span>
#include <type_traits>

#include "lib/cli/nested_shell.h"
#include "lib/kova/core/semaphore.h"
#include "platform/radio/sl_status.h"

namespace lab {

/// Waits until the Wi-Fi service has made its attempt to boot the radio processor.
void wait_for_first_boot();

/// Prints a line above the shell's prompt, and waits until that is done. The shell prints nothing
/// while a sub-command runs, so neither a sub-command nor a thread that it waits for may call this.
[[gnu::format(printf, 2, 3)]] void notify(CliShell* shell, const char* format, ...);

/// Notifies of how a radio call went, and returns whether it went well. `failure` is a format that
/// gets the status; `success` is a plain text, or null for none.
bool check(CliShell* shell, sl_status_t status, const char* failure, const char* success = nullptr);

/// What a sub-command answers when its app has failed to start.
void print_not_started();

/// The waits of a command that runs for seconds. Every 100 ms they look whether its session is
/// lost, so that a new session need not wait for it. Each returns kSlStatusAbort then. What the
/// user types meanwhile is left to the shell, for after the command.
///
/// Sleeps, and returns kSlStatusOk once the time has passed.
sl_status_t pause(PipeSide* pipe, uint32_t ms);
/// Takes the semaphore, or returns kSlStatusTimeout after the time.
sl_status_t acquire(PipeSide* pipe, KovaSemaphore* semaphore, uint32_t ms);

template <typename App>
struct Shell {
    const char* prompt;
    CliShellMotd motd;
    /// May notify. Returns null after a failure, having stopped whatever it had started.
    App* (*start)(CliShell* shell);
    /// Gets what `start` returned, once the shell has ended.
    void (*stop)(App* app);
    /// Their context is the app.
    std::span<const cli::Subcommand> commands = {};

    /// Returns when the user has left or the session is lost.
    void run(PipeSide* pipe) const {
        wait_for_first_boot();
        cli::NestedShell shell{pipe, prompt, motd};
        App* const app = start(shell.get());
        shell.add_commands(commands, app);
        shell.join();
        stop(app);
    }

    /// Makes a sub-command of a function that needs the app, and perhaps the pipe, for the waits of
    /// one that runs long.
    template <auto body>
    static void command(PipeSide* pipe, KovaString* args, void* app) {
        if(!app) {
            print_not_started();
        } else if constexpr(std::is_invocable_v<decltype(body), App&, PipeSide*, KovaString*>) {
            body(*static_cast<App*>(app), pipe, args);
        } else {
            body(*static_cast<App*>(app), args);
        }
    }
};

} // namespace lab
