#include "lib/cli/shell/cli_shell_completions.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "lib/cli/shell/cli_shell_line.h"
#include "lib/kova/core/check.h"

using CommandCompletions = std::vector<kova::Owned<KovaString>>;

struct CliShellCompletions {
    const CliShellRegistries* registries;
    CliShellLine* line;
    CommandCompletions variants;
    size_t selected = 0;
    bool is_displaying = false;

    const char* variant(size_t index) const { return kova_string_get_cstr(variants[index].get()); }
    std::string_view text() const { return kova::view(cli_shell_line_get_selected(line)); }
    size_t cursor() const { return cli_shell_line_get_line_position(line); }
    size_t column(size_t position) const { return cli_shell_line_column(line, position); }
};

namespace {

enum CliShellCompletionSegmentType : uint8_t {
    CliShellCompletionSegmentTypeCommand,
    CliShellCompletionSegmentTypeArguments,
};

/// The part of the line that is to be completed.
struct CliShellCompletionSegment {
    CliShellCompletionSegmentType type;
    size_t start;
    size_t length;
};

CliShellCompletionSegment cli_shell_completions_segment(const CliShellCompletions& completions) {
    const std::string_view typed = completions.text().substr(0, completions.cursor());
    const size_t start = std::min(typed.find_first_not_of(' '), typed.size());
    if(typed.find(' ', start) != std::string_view::npos) {
        return {CliShellCompletionSegmentTypeArguments, 0, 0};
    }
    return {CliShellCompletionSegmentTypeCommand, start, typed.size() - start};
}

size_t cli_shell_completions_rows_at_column(const CliShellCompletions& completions, size_t x) {
    const size_t count = completions.variants.size();
    return count / kCliGridColumns + (x < count % kCliGridColumns ? 1 : 0);
}

void find_variants(CliShellCompletions& completions) {
    completions.variants.clear();
    completions.selected = 0;
    const auto [type, start, length] = cli_shell_completions_segment(completions);
    if(type == CliShellCompletionSegmentTypeArguments) return;

    const std::string_view prefix = completions.text().substr(start, length);
    cli_shell_for_each_name(*completions.registries, [&](const KovaString* name) {
        if(!kova::view(name).starts_with(prefix)) return;
        completions.variants.emplace_back(kova_string_alloc_set(name));
    });
}

void print_cell(const CliShellCompletions& completions, size_t index) {
    printf(index == completions.selected ? "\x1b[7m%-30s\x1b[0m" : "%-30s",
           completions.variant(index));
}

void show_grid(CliShellCompletions& completions) {
    const size_t count = completions.variants.size();
    printf("\n\r");
    for(size_t index = 0; index < count; ++index) {
        print_cell(completions, index);
        if((index + 1) % kCliGridColumns == 0) printf("\r\n");
    }
    if(count == 0) printf("\x1b[31mno completions\x1b[0m");
    printf("\x1b[0J\x1b[%zuA\x1b[%zuG", count / kCliGridColumns + 1,
           completions.column(completions.cursor()));
    completions.is_displaying = true;
}

void hide_grid(CliShellCompletions& completions) {
    kova_check(completions.is_displaying);
    printf("\x1b[%zuG\x1b[0J\x1b[%zuG", completions.column(completions.text().size()),
           completions.column(completions.cursor()));
    completions.is_displaying = false;
}

/// Left and Right go through the grid by rows, Up and Down by columns; all four wrap around.
size_t neighbour(const CliShellCompletions& completions, CliShellCompletionsAction action) {
    const size_t count = completions.variants.size();
    const size_t columns = std::min(count, kCliGridColumns);
    const size_t index = completions.selected;
    const size_t x = index % kCliGridColumns;

    switch(action) {
    case CliShellCompletionsActionLeft:
        return (index + count - 1) % count;
    case CliShellCompletionsActionRight:
        return (index + 1) % count;
    case CliShellCompletionsActionDown:
        return index + kCliGridColumns < count ? index + kCliGridColumns : (x + 1) % columns;
    default:
        if(index >= kCliGridColumns) return index - kCliGridColumns;
        const size_t previous = (x + columns - 1) % columns;
        const size_t rows = cli_shell_completions_rows_at_column(completions, previous);
        return previous + (rows - 1) * kCliGridColumns;
    }
}

/// From the grid's first row, goes to a cell and prints it. Returns how many rows down that was.
size_t repaint_cell(const CliShellCompletions& completions, size_t index) {
    const size_t y = index / kCliGridColumns;
    if(y != 0) printf("\x1b[%zuB", y);
    printf("\x1b[%zuG", index % kCliGridColumns * kCliGridCellWidth + 1);
    print_cell(completions, index);
    return y;
}

void move_selection(CliShellCompletions& completions, CliShellCompletionsAction action) {
    if(completions.variants.empty()) return;
    const size_t old = std::exchange(completions.selected, neighbour(completions, action));
    if(completions.selected == old) return;

    printf("\n\r");
    if(const size_t rows = repaint_cell(completions, old)) printf("\x1b[%zuA", rows);
    printf("\x1b[1G");
    const size_t rows = repaint_cell(completions, completions.selected);
    printf("\x1b[%zuA\x1b[%zuG", rows + 1, completions.column(completions.text().size()));
}

void insert_selection(CliShellCompletions& completions) {
    if(completions.variants.empty()) return;
    const auto [type, start, length] = cli_shell_completions_segment(completions);
    const std::string_view name = completions.variant(completions.selected);
    if(completions.text().size() - length + name.size() > kCliMaxLineLength) {
        putchar(CliKeyBell);
        return;
    }

    KovaString* const line = cli_shell_line_get_selected(completions.line);
    kova_string_replace_at(line, start, length, name.data());
    cli_shell_line_set_line_position(completions.line, start + name.size());
    printf("\x1b[%zuG%s\x1b[0K", completions.column(0), kova_string_get_cstr(line));

    // Text after the name has taken the terminal's cursor past ours.
    if(completions.cursor() != completions.text().size()) {
        printf("\x1b[%zuG", completions.column(completions.cursor()));
    }
}

void open(CliShellCompletions& completions) {
    kova_check(!completions.is_displaying);
    cli_shell_line_ensure_not_overwriting_history(completions.line);
    find_variants(completions);
    if(completions.variants.size() == 1) return insert_selection(completions);
    show_grid(completions);
}

/// Returns whether the grid was shown.
bool render_if_shown(void* context, CliShellCompletionsAction action) {
    auto* const completions = static_cast<CliShellCompletions*>(context);
    if(!completions->is_displaying) return false;
    cli_shell_completions_render(completions, action);
    return true;
}

bool key_combo_cr(CliKeyCombo, void* context) {
    return render_if_shown(context, CliShellCompletionsActionSelect);
}

bool key_combo_up_down(CliKeyCombo combo, void* context) {
    return render_if_shown(context, combo.key == CliKeyUp ? CliShellCompletionsActionUp
                                                          : CliShellCompletionsActionDown);
}

bool key_combo_left_right(CliKeyCombo combo, void* context) {
    return render_if_shown(context, combo.key == CliKeyLeft ? CliShellCompletionsActionLeft
                                                            : CliShellCompletionsActionRight);
}

bool key_combo_tab(CliKeyCombo, void* context) {
    if(!render_if_shown(context, CliShellCompletionsActionRight)) {
        cli_shell_completions_render(static_cast<CliShellCompletions*>(context),
                                     CliShellCompletionsActionOpen);
    }
    return true;
}

bool key_combo_esc(CliKeyCombo, void* context) {
    return render_if_shown(context, CliShellCompletionsActionClose);
}

bool hide_if_open_and_continue_handling(CliKeyCombo, void* context) {
    render_if_shown(context, CliShellCompletionsActionClose);
    return false;
}

constexpr CliShellKeyComboRecord kKeys[] = {
    {{CliModKeyNo, CliKeyCR}, key_combo_cr},
    {{CliModKeyNo, CliKeyUp}, key_combo_up_down},
    {{CliModKeyNo, CliKeyDown}, key_combo_up_down},
    {{CliModKeyNo, CliKeyLeft}, key_combo_left_right},
    {{CliModKeyNo, CliKeyRight}, key_combo_left_right},
    {{CliModKeyNo, CliKeyTab}, key_combo_tab},
    {{CliModKeyNo, CliKeyEsc}, key_combo_esc},
};

} // namespace

constinit const CliShellKeyComboSet cli_shell_completions_key_combo_set{
    hide_if_open_and_continue_handling, kKeys};

CliShellCompletions* cli_shell_completions_alloc(const CliShellRegistries* registries,
                                                 CliShellLine* line) {
    return new CliShellCompletions{.registries = registries, .line = line};
}

void cli_shell_completions_free(CliShellCompletions* completions) {
    delete completions;
}

void cli_shell_completions_render(CliShellCompletions* completions,
                                  CliShellCompletionsAction action) {
    switch(action) {
    case CliShellCompletionsActionOpen:
        return open(*completions);
    case CliShellCompletionsActionClose:
        return hide_grid(*completions);
    case CliShellCompletionsActionUp:
    case CliShellCompletionsActionDown:
    case CliShellCompletionsActionLeft:
    case CliShellCompletionsActionRight:
        return move_selection(*completions, action);
    case CliShellCompletionsActionSelect:
        insert_selection(*completions);
        return hide_grid(*completions);
    case CliShellCompletionsActionSelectNoClose:
        return insert_selection(*completions);
    case CliShellCompletionsActionFullRerender:
        return show_grid(*completions);
    }
}

void cli_shell_completions_full_rerender(CliShellCompletions* completions) {
    render_if_shown(completions, CliShellCompletionsActionFullRerender);
}
