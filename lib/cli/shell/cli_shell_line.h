/// The line editor and its history. Only the shell's thread uses it, and flushes what it prints.
#pragma once

#include "lib/cli/shell/cli_shell_i.h"

/// The longest `crypto write` fits.
inline constexpr size_t kCliMaxLineLength = 2560;

extern const CliShellKeyComboSet cli_shell_line_key_combo_set;

CliShellLine* cli_shell_line_alloc(CliShell* shell);
void cli_shell_line_free(CliShellLine* line);

template <>
struct kova::Free<CliShellLine> : kova::FreeWith<cli_shell_line_free> {};

/// The line being typed, and the one on the screen: that, or one recalled from the history.
KovaString* cli_shell_line_get_editing(const CliShellLine* line);
KovaString* cli_shell_line_get_selected(const CliShellLine* line);

/// Before an edit: makes a recalled line the one being typed, so that the history keeps its own.
void cli_shell_line_ensure_not_overwriting_history(CliShellLine* line);

/// The cursor, as an index into the line on the screen.
size_t cli_shell_line_get_line_position(const CliShellLine* line);
void cli_shell_line_set_line_position(CliShellLine* line, size_t position);

/// The terminal's column, counted from 1, for an index into the line.
size_t cli_shell_line_column(const CliShellLine* line, size_t position);

/// No prompt follows the command that is running.
void cli_shell_line_set_about_to_exit(CliShellLine* line);

void cli_shell_line_format_prompt(const CliShellLine* line, char* buffer, size_t size);
size_t cli_shell_line_prompt_length(const CliShellLine* line);

/// Prints the prompt on a new row.
void cli_shell_line_prompt(const CliShellLine* line);

/// Draws the prompt and the line again on the cursor's row.
void cli_shell_line_full_rerender(const CliShellLine* line);
