/// The life of a laboratory command that stays in a nested shell.
#pragma once

#include <memory>
#include <span>
#include <type_traits>

#include "applications/system/radio_lab/worker.h"
#include "lib/cli/nested_shell.h"
#include "lib/kova/core/log.h"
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

/// The thread in which an app follows the radio: the member of the app that runs it, and what it
/// runs, with the app as its context.
template <typename App>
struct WorkerThread {
    Worker App::*member = nullptr;
    const char* name = nullptr;
    KovaThreadCallback body = nullptr;
};

template <typename App>
struct Shell {
    /// Names the app in the log.
    const char* tag;
    const char* prompt;
    CliShellMotd motd;
    /// May notify. Returns false after a failure; `stop` follows all the same.
    bool (*start)(App& app, CliShell* shell);
    /// Undoes what `start` did, once the worker has ended. The app is freed afterwards.
    void (*stop)(App& app);
    /// Starts once `start` has gone well, if the app has one.
    WorkerThread<App> worker = {};
    /// Their context is the app.
    std::span<const cli::Subcommand> commands = {};

    /// Returns when the user has left or the session is lost.
    void run(PipeSide* pipe) const {
        wait_for_first_boot();
        cli::NestedShell shell{pipe, prompt, motd};
        const Session session{*this, shell.get()};
        shell.add_commands(commands, session.app());
        shell.join();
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

private:
    /// Owns the app from its start until it has stopped: so no path leaves its worker running or
    /// its memory behind.
    class Session {
    public:
        Session(const Shell& command, CliShell* shell) : command_{command} {
            KOVA_LOG_I(command_.tag, "Starting");
            app_ = std::make_unique<App>();
            if(!command_.start(*app_, shell)) {
                end();
                return;
            }
            if(const WorkerThread<App>& thread = command_.worker; thread.member) {
                (app_.get()->*thread.member).start(thread.name, thread.body, app_.get());
            }
        }
        ~Session() { end(); }

        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        /// Null once a failed start has stopped it.
        App* app() const { return app_.get(); }

    private:
        void end() {
            if(!app_) return;
            KOVA_LOG_I(command_.tag, "Stopping");
            if(const auto member = command_.worker.member) (app_.get()->*member).stop();
            command_.stop(*app_);
            app_.reset();
        }

        const Shell& command_;
        std::unique_ptr<App> app_;
    };
};

} // namespace lab
