/// A shell inside a command, with sub-commands of its own.
///
///     cli::NestedShell shell(pipe, "door_test", door_test_motd);
///     DoorTest test(shell.get()); // Its threads may print notifications into the shell.
///     shell.add_commands(kDoorCommands, &test);
///     shell.join();
#pragma once

#include <span>

#include "lib/cli/shell/cli_shell.h"

namespace cli {

struct Subcommand {
    const char* name;
    CliCommandExecuteCallback callback;
};

class NestedShell {
public:
    /// Starts the shell on the pipe of the calling command. Sub-commands whose context exists
    /// already are best given here, so that they are there for input that was typed ahead.
    NestedShell(PipeSide* pipe, const char* prompt, CliShellMotd motd,
                std::span<const Subcommand> commands = {}, void* context = nullptr);
    ~NestedShell() { join(); }

    void add_commands(std::span<const Subcommand> commands, void* context);

    /// Waits until the user leaves, or the session is lost. No sub-command runs afterwards.
    void join() { cli_shell_join(get()); }

    CliShell* get() const { return shell_.get(); }

private:
    kova::Owned<CliRegistry> registry_{cli_registry_alloc()};
    kova::Owned<CliShell> shell_;
};

} // namespace cli
