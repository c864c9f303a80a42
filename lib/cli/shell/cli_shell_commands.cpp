// How the shell runs a line, and its built-in commands.

#include <algorithm>
#include <cstdio>

#include "lib/cli/args.h"
#include "lib/cli/shell/cli_shell_i.h"
#include "lib/cli/shell/cli_shell_line.h"
#include "lib/kova/core/check.h"

namespace {

struct CliCommandThreadData {
    const CliRegistryCommand* command;
    PipeSide* pipe;
    KovaString* args;

    void execute() const { command->execute_callback(pipe, args, command->context); }
};

int32_t cli_command_thread(void* context) {
    const auto* data = static_cast<const CliCommandThreadData*>(context);
    if(!(data->command->flags & CliCommandFlagDontAttachStdio)) pipe_install_as_stdio(data->pipe);
    data->execute();
    fflush(stdout);
    return 0;
}

void execute_in_thread(CliShell* shell, const char* name, CliCommandThreadData data) {
    cli_shell_detach_pipe(shell);
    const kova::Owned<KovaThread> thread{
        kova_thread_alloc_ex(name, data.command->stack_depth, cli_command_thread, &data)};
    kova_thread_start(thread.get());
    kova_thread_join(thread.get());
    cli_shell_install_pipe(shell);
}

void cli_command_help(PipeSide*, KovaString*, void* context) {
    const auto* shell = static_cast<const CliShell*>(context);
    printf("Available commands:\r\n\x1b[32m");
    size_t count = 0;
    cli_shell_for_each_name(shell->registries, [&count](const KovaString* name) {
        printf("%-30s", kova_string_get_cstr(name));
        if(++count % kCliGridColumns == 0) printf("\r\n");
    });
    if(shell->ext_config) {
        printf("\x1b[0m\r\nIf you added a new external command and can't see it above, run "
               "`reload_ext_cmds`");
    }
    printf("\x1b[0m\r\nFind out more: %s", QELO_HELP_LINK);
}

void cli_command_exit(PipeSide*, KovaString*, void* context) {
    auto* const shell = static_cast<CliShell*>(context);
    cli_shell_line_set_about_to_exit(shell->line);
    kova_event_loop_stop(shell->event_loop);
}

} // namespace

CliRegistry* cli_shell_alloc_builtins(CliShell* shell) {
    constexpr CliCommandFlag kFlags = CliCommandFlagParallelSafe | CliCommandFlagUseShellThread;
    CliRegistry* const registry = cli_registry_alloc();
    cli_registry_add_command(registry, "help", kFlags, cli_command_help, shell);
    cli_registry_add_command(registry, "?", kFlags, cli_command_help, shell);
    cli_registry_add_command(registry, "exit", kFlags, cli_command_exit, shell);
    return registry;
}

void cli_shell_execute_command(CliShell* shell, const KovaString* line) {
    const size_t name_length = args_get_first_word_length(line);
    const kova::Owned<KovaString> name{kova_string_alloc()};
    kova_string_set_n(name.get(), line, 0, name_length);
    const char* const name_text = kova_string_get_cstr(name.get());

    CliRegistryCommand command{};
    const auto look_up = [&](CliRegistry* registry) {
        return cli_registry_get_command(registry, name.get(), &command);
    };
    if(std::ranges::none_of(shell->registries, look_up)) {
        printf("\x1b[31mcould not find command `%s`, try `help`\x1b[0m", name_text);
        return;
    }
    if(command.run_semaphore && kova_semaphore_acquire(command.run_semaphore, 0) != KovaStatusOk) {
        printf("\x1b[31mcommand `%s` can only be run once, try closing other instances of the CLI "
               "shell\x1b[0m",
               name_text);
        return;
    }

    const kova::Owned<KovaString> args{kova_string_alloc_set(line)};
    kova_string_right(args.get(), name_length + 1);
    const CliCommandThreadData data{&command, shell->pipe, args.get()};
    if(command.flags & CliCommandFlagUseShellThread) {
        data.execute();
    } else {
        execute_in_thread(shell, name_text, data);
    }
    if(command.run_semaphore) {
        kova_check(kova_semaphore_release(command.run_semaphore) == KovaStatusOk);
    }
}
