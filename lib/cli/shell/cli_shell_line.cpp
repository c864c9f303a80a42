#include "lib/cli/shell/cli_shell_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/cli/args.h"

struct CliShellLine {
    CliShell* shell;
    std::array<char, 32> prompt{};

    /// The line being typed, and then the remembered ones, newest first.
    std::vector<kova::Owned<KovaString>> history;
    size_t history_position = 0;
    size_t line_position = 0;
    bool about_to_exit = false;

    KovaString* shown() const { return history[history_position].get(); }
    const char* text() const { return kova_string_get_cstr(shown()); }
    size_t length() const { return kova_string_size(shown()); }
    size_t cursor_column() const { return cli_shell_line_column(this, line_position); }
};

namespace {

constexpr size_t kMaxRemembered = 9;

/// Nine lines of the greatest length would take a fifth of the heap.
constexpr size_t kMaxRememberedBytes = 2 * kCliMaxLineLength;

enum CliCharClass : uint8_t {
    CliCharClassWord,
    CliCharClassSpace,
    CliCharClassOther,
};

enum CliSkipDirection : uint8_t {
    CliSkipDirectionLeft,
    CliSkipDirectionRight,
};

CliShellLine& line_of(void* context) {
    return *static_cast<CliShellLine*>(context);
}

CliCharClass class_of(char c) {
    if(std::isalnum(static_cast<unsigned char>(c)) || c == '_') return CliCharClassWord;
    return c == ' ' ? CliCharClassSpace : CliCharClassOther;
}

/// The position after crossing one run of characters of the same class.
size_t cli_shell_line_skip_run(std::string_view text, size_t position, CliSkipDirection direction) {
    const bool left = direction == CliSkipDirectionLeft;
    const size_t limit = left ? 0 : text.size();
    const auto class_ahead = [&] { return class_of(text[left ? position - 1 : position]); };

    if(position == limit) return position;
    for(const CliCharClass run = class_ahead(); position != limit && class_ahead() == run;) {
        position = left ? position - 1 : position + 1;
    }
    return position;
}

void move_cursor(CliShellLine& line, size_t position) {
    line.line_position = position;
    printf("\x1b[%zuG", line.cursor_column());
}

void start_new_line(CliShellLine& line) {
    line.history.front().reset(kova_string_alloc());
    line.history_position = 0;
    line.line_position = 0;
}

/// Puts a copy of the shown line at the front of the history, and returns it.
const KovaString* remember_shown(CliShellLine& line) {
    kova::Owned<KovaString> command{kova_string_alloc_set(line.shown())};
    auto& history = line.history;

    size_t kept = 1;
    size_t bytes = kova_string_size(command.get());
    for(auto& older : std::span(history).subspan(1)) {
        if(kova_string_equal(older.get(), command.get())) continue;
        bytes += kova_string_size(older.get());
        if(kept == kMaxRemembered || bytes > kMaxRememberedBytes) break;
        history[kept++].swap(older);
    }
    history.resize(kept);
    return history.insert(history.begin() + 1, std::move(command))->get();
}

bool cli_shell_line_input_ctrl_c(CliKeyCombo, void* context) {
    CliShellLine& line = line_of(context);
    start_new_line(line);
    printf("^C");
    cli_shell_line_prompt(&line);
    return true;
}

bool cli_shell_line_input_eot(CliKeyCombo, void* context) {
    CliShellLine& line = line_of(context);
    line.about_to_exit = true;
    printf("^D");
    const kova::Owned<KovaString> command{kova_string_alloc_set_str("exit")};
    cli_shell_execute_command(line.shell, command.get());
    return true;
}

bool cli_shell_line_input_cr(CliKeyCombo, void* context) {
    CliShellLine& line = line_of(context);
    kova_string_trim(line.shown(), kCliWhitespace);
    const KovaString* const command = line.length() != 0 ? remember_shown(line) : nullptr;
    start_new_line(line);
    if(command) {
        printf("\r\n");
        cli_shell_execute_command(line.shell, command);
    }
    if(!line.about_to_exit) cli_shell_line_prompt(&line);
    return true;
}

bool cli_shell_line_input_up_down(CliKeyCombo combo, void* context) {
    CliShellLine& line = line_of(context);
    const bool older = combo.key == CliKeyUp;
    if(line.history_position == (older ? line.history.size() - 1 : 0)) return true;

    line.history_position = older ? line.history_position + 1 : line.history_position - 1;
    line.line_position = line.length();
    printf("\x1b[1G%s%s\x1b[0K", line.prompt.data(), line.text());
    return true;
}

bool cli_shell_line_input_left_right(CliKeyCombo combo, void* context) {
    CliShellLine& line = line_of(context);
    if(combo.key == CliKeyLeft && line.line_position > 0) {
        --line.line_position;
        printf("\x1b[1D");
    } else if(combo.key == CliKeyRight && line.line_position < line.length()) {
        ++line.line_position;
        printf("\x1b[1C");
    }
    return true;
}

bool cli_shell_line_input_home(CliKeyCombo, void* context) {
    move_cursor(line_of(context), 0);
    return true;
}

bool cli_shell_line_input_end(CliKeyCombo, void* context) {
    move_cursor(line_of(context), line_of(context).length());
    return true;
}

bool cli_shell_line_input_bksp(CliKeyCombo, void* context) {
    CliShellLine& line = line_of(context);
    cli_shell_line_ensure_not_overwriting_history(&line);
    if(line.line_position == 0) {
        putchar(CliKeyBell);
        return true;
    }

    kova_string_replace_at(line.shown(), --line.line_position, 1, "");
    printf("\x1b[1D%s\x1b[0K", line.text() + line.line_position);
    if(const size_t rest = line.length() - line.line_position) printf("\x1b[%zuD", rest);
    return true;
}

bool cli_shell_line_input_ctrl_l(CliKeyCombo, void* context) {
    const CliShellLine& line = line_of(context);
    printf("\x1b[2J\x1b[3J\x1b[1;1H%s%s\x1b[%zuG", line.prompt.data(), line.text(),
           line.cursor_column());
    return true;
}

bool cli_shell_line_input_ctrl_left_right(CliKeyCombo combo, void* context) {
    CliShellLine& line = line_of(context);
    const auto direction = combo.key == CliKeyLeft ? CliSkipDirectionLeft : CliSkipDirectionRight;
    move_cursor(line, cli_shell_line_skip_run(line.text(), line.line_position, direction));
    return true;
}

bool cli_shell_line_input_ctrl_bksp(CliKeyCombo, void* context) {
    CliShellLine& line = line_of(context);
    cli_shell_line_ensure_not_overwriting_history(&line);
    const size_t end = line.line_position;
    const size_t start = cli_shell_line_skip_run(line.text(), end, CliSkipDirectionLeft);

    kova_string_replace_at(line.shown(), start, end - start, "");
    line.line_position = start;
    printf("\x1b[%zuG%s\x1b[0K\x1b[%zuG", line.cursor_column(), line.text() + start,
           line.cursor_column());
    return true;
}

bool cli_shell_line_input_normal(CliKeyCombo combo, void* context) {
    if(combo.modifiers != CliModKeyNo || combo.key < CliKeySpace || combo.key >= CliKeyDEL) {
        return false;
    }
    CliShellLine& line = line_of(context);
    cli_shell_line_ensure_not_overwriting_history(&line);
    if(line.length() >= kCliMaxLineLength) {
        putchar(CliKeyBell);
        return true;
    }

    const char typed[] = {static_cast<char>(combo.key), '\0'};
    printf(line.line_position == line.length() ? "%c" : "\x1b[4h%c\x1b[4l", typed[0]);
    kova_string_replace_at(line.shown(), line.line_position++, 0, typed);
    return true;
}

constexpr CliShellKeyComboRecord kKeys[] = {
    {{CliModKeyNo, CliKeyETX}, cli_shell_line_input_ctrl_c},
    {{CliModKeyNo, CliKeyEOT}, cli_shell_line_input_eot},
    {{CliModKeyNo, CliKeyCR}, cli_shell_line_input_cr},
    {{CliModKeyNo, CliKeyUp}, cli_shell_line_input_up_down},
    {{CliModKeyNo, CliKeyDown}, cli_shell_line_input_up_down},
    {{CliModKeyNo, CliKeyLeft}, cli_shell_line_input_left_right},
    {{CliModKeyNo, CliKeyRight}, cli_shell_line_input_left_right},
    {{CliModKeyNo, CliKeyHome}, cli_shell_line_input_home},
    {{CliModKeyNo, CliKeyEnd}, cli_shell_line_input_end},
    {{CliModKeyNo, CliKeyBackspace}, cli_shell_line_input_bksp},
    {{CliModKeyNo, CliKeyDEL}, cli_shell_line_input_bksp},
    {{CliModKeyNo, CliKeyFF}, cli_shell_line_input_ctrl_l},
    {{CliModKeyCtrl, CliKeyLeft}, cli_shell_line_input_ctrl_left_right},
    {{CliModKeyCtrl, CliKeyRight}, cli_shell_line_input_ctrl_left_right},
    {{CliModKeyNo, CliKeyETB}, cli_shell_line_input_ctrl_bksp},
};

} // namespace

constinit const CliShellKeyComboSet cli_shell_line_key_combo_set{cli_shell_line_input_normal,
                                                                 kKeys};

CliShellLine* cli_shell_line_alloc(CliShell* shell) {
    auto* const line = new CliShellLine{.shell = shell};
    cli_shell_line_format_prompt(line, line->prompt.data(), line->prompt.size());
    line->history.resize(1);
    start_new_line(*line);
    return line;
}

void cli_shell_line_free(CliShellLine* line) {
    delete line;
}

KovaString* cli_shell_line_get_editing(const CliShellLine* line) {
    return line->history.front().get();
}

KovaString* cli_shell_line_get_selected(const CliShellLine* line) {
    return line->shown();
}

void cli_shell_line_ensure_not_overwriting_history(CliShellLine* line) {
    if(line->history_position == 0) return;
    kova_string_set(cli_shell_line_get_editing(line), line->shown());
    line->history_position = 0;
}

size_t cli_shell_line_get_line_position(const CliShellLine* line) {
    return line->line_position;
}

void cli_shell_line_set_line_position(CliShellLine* line, size_t position) {
    line->line_position = std::min(position, line->length());
}

size_t cli_shell_line_column(const CliShellLine* line, size_t position) {
    return cli_shell_line_prompt_length(line) + position + 1;
}

void cli_shell_line_set_about_to_exit(CliShellLine* line) {
    line->about_to_exit = true;
}

void cli_shell_line_format_prompt(const CliShellLine* line, char* buffer, size_t size) {
    const char* const prompt = cli_shell_get_prompt(line->shell);
    snprintf(buffer, size, "%s>: ", prompt ? prompt : "");
}

size_t cli_shell_line_prompt_length(const CliShellLine* line) {
    return std::strlen(line->prompt.data());
}

void cli_shell_line_prompt(const CliShellLine* line) {
    printf("\r\n%s", line->prompt.data());
}

void cli_shell_line_full_rerender(const CliShellLine* line) {
    printf("\x1b[1G%s%s\x1b[0K\x1b[%zuG", line->prompt.data(), line->text(), line->cursor_column());
}
