#include <algorithm>
#include <cstdio>

#include "applications/services/cli_commands_common/cli_commands_common.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"

namespace {

constexpr uint32_t kPollMs = 100;

/// How long one piece of the log may wait for room in the pipe.
constexpr uint32_t kPatienceTicks = 50;

struct LogViewer {
    PipeSide* pipe;
    bool stalled = false; ///< The host has stopped reading, so waiting is of no use.
};

// Runs in whichever thread logs, under the log's lock. The link's own threads need that lock in
// order to notice that the host is gone, so this drops output rather than wait for long.
void cli_command_log_tx_callback(const uint8_t* data, size_t size, void* context) {
    auto& viewer = *static_cast<LogViewer*>(context);
    const bool may_wait =
        !viewer.stalled && kova_kernel_is_running() && !kova_kernel_is_irq_or_masked();

    for(uint32_t ticks_left = may_wait ? kPatienceTicks : 0;; --ticks_left) {
        const size_t count = std::min(size, pipe_spaces_available(viewer.pipe));
        // A broken pipe ends the viewer at its next look.
        (void)pipe_send(viewer.pipe, data, count);
        data += count;
        size -= count;
        if(size == 0 || ticks_left == 0) break;
        kova_delay_tick(1);
    }
    viewer.stalled = size != 0;
}

void print_levels() {
    puts("<log> — start logging using the current level from the system settings\r");
    puts("<log error> — only critical errors and other important messages\r");
    puts("<log warn> — non-critical errors and warnings including <log error>\r");
    puts("<log info> — non-critical information including <log warn>\r");
    puts("<log default> — the default system log level (equivalent to <log info>)\r");
    puts("<log debug> — debug information including <log info> (may impact system performance)\r");
    puts("<log trace> — system traces including <log debug> (may impact system performance)\r");
}

void show_log(PipeSide* pipe) {
    const char* level_name = "";
    // The level in force always has a name; were it to lack one, the line shows it empty.
    (void)kova_log_level_to_string(kova_log_get_level(), &level_name);
    printf("Current log level: %s\r\n", level_name);
    puts("Use <log ?> to list available log levels\r");
    puts("Press CTRL+C to stop...\r");

    // From here on the handler is the pipe's only writer.
    LogViewer viewer{pipe};
    const KovaLogHandler handler{cli_command_log_tx_callback, &viewer};
    kova_check(kova_log_add_handler(handler));
    while(!cli_is_pipe_broken_or_is_etx_next_char(pipe)) {
        kova_delay_ms(kPollMs);
    }
    kova_check(kova_log_remove_handler(handler));
}

} // namespace

void cli_command_log(PipeSide* pipe, KovaString* args, void*) {
    if(kova_string_empty(args)) return show_log(pipe);

    KovaLogLevel level{};
    if(!kova_log_level_from_string(kova_string_get_cstr(args), &level)) return print_levels();

    const KovaLogLevel previous = kova_log_get_level();
    kova_log_set_level(level);
    show_log(pipe);
    kova_log_set_level(previous);
}
