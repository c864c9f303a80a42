// The shell's thread: its life, its keys and its notifications.

#include "lib/cli/shell/cli_shell.h"

#include <cstdio>

#include "lib/cli/shell/cli_shell_completions.h"
#include "lib/cli/shell/cli_shell_i.h"
#include "lib/cli/shell/cli_shell_line.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"

namespace {

constexpr char TAG[] = "CliShell";
constexpr uint32_t kStackSize = 4096;

/// A pause of this length ends an escape sequence.
constexpr uint32_t kAnsiTimeoutMs = 10;

bool offer_key(const CliShellKeyComboSet& set, CliKeyCombo combo, void* component) {
    for(const CliShellKeyComboRecord& record : set.records) {
        if(record.combo == combo && record.action(combo, component)) return true;
    }
    return set.fallback && set.fallback(combo, component);
}

void cli_shell_process_parser_result(CliShell* shell, CliAnsiParserResult parsed) {
    if(!parsed.is_done || parsed.result.key == CliKeyUnrecognized) return;
    if(!offer_key(cli_shell_completions_key_combo_set, parsed.result, shell->completions)) {
        offer_key(cli_shell_line_key_combo_set, parsed.result, shell->line);
    }
    fflush(stdout);
}

void cli_shell_data_available(PipeSide*, void* context) {
    auto* const shell = static_cast<CliShell*>(context);
    kova_event_loop_timer_start(shell->ansi_parsing_timer, kAnsiTimeoutMs);
    const int byte = getchar();
    kova_assert(byte >= 0);
    cli_shell_process_parser_result(
        shell, cli_ansi_parser_feed(shell->ansi_parser, static_cast<uint8_t>(byte)));
}

void cli_shell_timer_expired(void* context) {
    auto* const shell = static_cast<CliShell*>(context);
    // With input waiting, it was the shell that paused, not the terminal.
    if(pipe_bytes_available(shell->pipe) != 0) return;
    cli_shell_process_parser_result(shell, cli_ansi_parser_feed_timeout(shell->ansi_parser));
}

void cli_shell_pipe_broken(PipeSide* pipe, void* context) {
    if(pipe_bytes_available(pipe) != 0) return;
    kova_event_loop_stop(static_cast<CliShell*>(context)->event_loop);
}

void print_notification(CliShell* shell, std::string_view text) {
    constexpr std::string_view kLineEnd = "\r\n";
    printf("\x1b[1G");
    for(;;) {
        const std::string_view line = text.substr(0, text.find(kLineEnd));
        printf("\x1b[96m[%s]\x1b[0m %.*s\x1b[0m\x1b[0K\r\n",
               shell->prompt ? shell->prompt : "notification", static_cast<int>(line.size()),
               line.data());
        if(line.size() == text.size()) break;
        text.remove_prefix(line.size() + kLineEnd.size());
    }
    cli_shell_line_full_rerender(shell->line);
    cli_shell_completions_full_rerender(shell->completions);
    fflush(stdout);
}

void cli_shell_api_request(KovaEventLoopObject*, void* context) {
    auto* const shell = static_cast<CliShell*>(context);
    const std::optional request = shell->api_queue.get(0);
    kova_check(request);
    if(request->type == CliShellApiRequestTypeNotification) {
        print_notification(shell, kova::view(request->notification));
    }
    kova_api_lock_signal(request->api_lock);
}

void cli_shell_api_call(CliShell* shell, CliShellApiRequest request) {
    const kova::Completion done;
    request.api_lock = done.lock();
    {
        const kova::LockGuard lock(shell->api_mutex);
        if(shell->has_ended) return;
        kova_check(shell->api_queue.put(request, 0));
    }
    done.wait();
}

/// Lets go of the callers that wait for the shell, and turns away those that come later.
void close_api(CliShell* shell) {
    const kova::LockGuard lock(shell->api_mutex);
    shell->has_ended = true;
    while(const std::optional request = shell->api_queue.get(0)) {
        kova_api_lock_signal(request->api_lock);
    }
}

void run_session(CliShell* shell) {
    const kova::Owned<CliRegistry> builtins{shell->registries[1] = cli_shell_alloc_builtins(shell)};
    const kova::Owned<CliShellLine> line{shell->line = cli_shell_line_alloc(shell)};
    const kova::Owned<CliShellCompletions> completions{
        shell->completions = cli_shell_completions_alloc(&shell->registries, shell->line)};
    const kova::Owned<CliAnsiParser> parser{shell->ansi_parser = cli_ansi_parser_alloc()};
    const kova::Owned<KovaEventLoop> loop{shell->event_loop = kova_event_loop_alloc()};
    const kova::Owned<KovaEventLoopTimer> timer{
        shell->ansi_parsing_timer = kova_event_loop_timer_alloc(loop.get(), cli_shell_timer_expired,
                                                                KovaEventLoopTimerTypeOnce, shell)};
    kova_event_loop_subscribe_message_queue(loop.get(), shell->api_queue.handle(),
                                            KovaEventLoopEventIn, cli_shell_api_request, shell);
    cli_shell_install_pipe(shell);

    KOVA_LOG_D(TAG, "Started");
    shell->motd(shell->callback_context);
    cli_shell_line_prompt(shell->line);
    fflush(stdout);
    kova_event_loop_run(loop.get());
    KOVA_LOG_D(TAG, "Stopped");

    kova_event_loop_unsubscribe(loop.get(), shell->api_queue.handle());
    cli_shell_detach_pipe(shell);
}

int32_t cli_shell_thread(void* context) {
    auto* const shell = static_cast<CliShell*>(context);
    if(pipe_state(shell->pipe) == PipeStateOpen) run_session(shell);
    close_api(shell);
    if(shell->free_pipe_on_exit) pipe_free(shell->pipe);
    return 0;
}

void check_not_started(const CliShell* shell) {
    kova_check(shell);
    kova_check(kova_thread_get_state(shell->thread.get()) == KovaThreadStateStopped);
}

} // namespace

void cli_shell_install_pipe(CliShell* shell) {
    pipe_install_as_stdio(shell->pipe);
    pipe_attach_to_event_loop(shell->pipe, shell->event_loop);
    pipe_set_callback_context(shell->pipe, shell);
    pipe_set_data_arrived_callback(shell->pipe, cli_shell_data_available);
    pipe_set_broken_callback(shell->pipe, cli_shell_pipe_broken);
}

void cli_shell_detach_pipe(CliShell* shell) {
    pipe_detach_from_event_loop(shell->pipe);
    kova_thread_set_stdin_callback(nullptr, nullptr);
    kova_thread_set_stdout_callback(nullptr, nullptr);
}

CliShell* cli_shell_alloc(CliShellMotd motd, void* context, PipeSide* pipe, CliRegistry* registry,
                          const CliCommandExternalConfig* ext_config) {
    kova_check(motd && pipe && registry);
    auto* const shell = new CliShell{.motd = motd,
                                     .callback_context = context,
                                     .pipe = pipe,
                                     .registries = {registry, nullptr},
                                     .ext_config = ext_config};
    shell->thread.reset(kova_thread_alloc_ex("CliShell", kStackSize, cli_shell_thread, shell));
    return shell;
}

void cli_shell_free(CliShell* shell) {
    kova_check(shell);
    delete shell;
}

void cli_shell_set_prompt(CliShell* shell, const char* prompt) {
    check_not_started(shell);
    shell->prompt = prompt;
}

void cli_shell_free_pipe_on_exit(CliShell* shell) {
    check_not_started(shell);
    shell->free_pipe_on_exit = true;
}

const char* cli_shell_get_prompt(const CliShell* shell) {
    return shell->prompt;
}

void cli_shell_start(CliShell* shell) {
    kova_check(shell);
    kova_thread_start(shell->thread.get());
}

void cli_shell_join(CliShell* shell) {
    kova_check(shell);
    kova_thread_join(shell->thread.get());
}

void cli_shell_notification_print(CliShell* shell, const KovaString* text) {
    kova_check(shell && text);
    cli_shell_api_call(shell, {.type = CliShellApiRequestTypeNotification, .notification = text});
}
