#include "lib/cli/nested_shell.h"

namespace cli {

NestedShell::NestedShell(PipeSide* pipe, const char* prompt, CliShellMotd motd,
                         std::span<const Subcommand> commands, void* context)
    : shell_(cli_shell_alloc(motd, nullptr, pipe, registry_.get(), nullptr)) {
    add_commands(commands, context);
    cli_shell_set_prompt(get(), prompt);
    cli_shell_start(get());
}

void NestedShell::add_commands(std::span<const Subcommand> commands, void* context) {
    for(const auto& [name, callback] : commands) {
        cli_registry_add_command(registry_.get(), name, CliCommandFlagDefault, callback, context);
    }
}

} // namespace cli
