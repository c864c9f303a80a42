/// An interactive shell on one side of a pipe, in a thread of its own.
#pragma once

#include "lib/cli/cli_registry.h"

struct CliShell;

/// Prints the banner, before the first prompt.
using CliShellMotd = void (*)(void* context);

/// Only its presence matters: it adds a hint to `help`.
struct CliCommandExternalConfig {
    const char* search_directory;
    const char* fal_prefix;
    const char* appid;
};

/// The pipe and the registry stay the caller's, and outlive the shell. `ext_config` may be null.
CliShell* cli_shell_alloc(CliShellMotd motd, void* context, PipeSide* pipe, CliRegistry* registry,
                          const CliCommandExternalConfig* ext_config);

/// Frees a shell that has been joined, or was never started.
void cli_shell_free(CliShell* shell);

template <>
struct kova::Free<CliShell> : kova::FreeWith<cli_shell_free> {};

/// Before the start only. The prompt, of at most 27 characters, is not copied.
void cli_shell_set_prompt(CliShell* shell, const char* prompt);

/// Before the start only. Has the shell free its pipe side when it ends.
void cli_shell_free_pipe_on_exit(CliShell* shell);

/// Null if none was set.
const char* cli_shell_get_prompt(const CliShell* shell);

void cli_shell_start(CliShell* shell);

/// Waits until the shell has ended: by `exit` or Ctrl+D, or when its pipe is broken and empty.
void cli_shell_join(CliShell* shell);

/// Runs one trimmed line to its end. For the shell's own thread.
void cli_shell_execute_command(CliShell* shell, const KovaString* line);

/// Prints `text` above the input line, and returns when that is done or the shell has ended.
///
/// The shell prints nothing while it runs a command, so neither a command nor a thread that the
/// command waits for may call this. At most four threads may call it at once.
void cli_shell_notification_print(CliShell* shell, const KovaString* text);
