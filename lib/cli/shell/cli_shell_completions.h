/// Completes the command's name: in place if only one fits, else from a grid under the line. Only
/// the shell's thread uses it, and flushes what it prints.
#pragma once

#include "lib/cli/shell/cli_shell_i.h"

enum CliShellCompletionsAction : uint8_t {
    CliShellCompletionsActionOpen,  ///< Only while the grid is hidden.
    CliShellCompletionsActionClose, ///< Only while it is shown.
    CliShellCompletionsActionUp,
    CliShellCompletionsActionDown,
    CliShellCompletionsActionLeft,
    CliShellCompletionsActionRight,
    CliShellCompletionsActionSelect,
    CliShellCompletionsActionSelectNoClose,
    CliShellCompletionsActionFullRerender,
};

/// It sees each key before the line editor does.
extern const CliShellKeyComboSet cli_shell_completions_key_combo_set;

CliShellCompletions* cli_shell_completions_alloc(const CliShellRegistries* registries,
                                                 CliShellLine* line);
void cli_shell_completions_free(CliShellCompletions* completions);

template <>
struct kova::Free<CliShellCompletions> : kova::FreeWith<cli_shell_completions_free> {};

void cli_shell_completions_render(CliShellCompletions* completions,
                                  CliShellCompletionsAction action);

/// Draws the grid again, if it is shown.
void cli_shell_completions_full_rerender(CliShellCompletions* completions);
