/*
 * Gives nested-shell commands their common helpers: the wait before an app starts, the notices
 * above the prompt, and the sleeps of long sub-commands. `check` reports through `notify`, which
 * holds its caller until the line is printed. `pause` and `acquire` cut their time into slices
 * instead, and look at the pipe once a slice.
 */
#include "applications/system/radio_lab/shell.h"

#include <algorithm>
#include <cstdio>

#include "applications/services/wifi/wifi.h"
#include "lib/containers/pipe.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/record.h"

namespace lab {
namespace {

constexpr uint32_t kStopPollMs = 100;

// Only a lost session stops a wait. Looking for Ctrl+C would take a byte from the pipe, and with it
// what the user has typed behind the command.
bool is_lost(const PipeSide* pipe) {
    return pipe_state(pipe) == PipeStateBroken;
}

} // namespace

void wait_for_first_boot() {
    // Opening the record is the whole wait; the handle is closed again on return.
    const kova::Record<void> wifi{RECORD_WIFI};
}

void notify(CliShell* shell, const char* format, ...) {
    const kova::Owned<KovaString> text{kova_string_alloc()};
    va_list arguments;
    va_start(arguments, format);
    kova_string_vprintf(text.get(), format, arguments);
    va_end(arguments);
    cli_shell_notification_print(shell, text.get());
}

bool check(CliShell* shell, sl_status_t status, const char* failure, const char* success) {
    if(status != kSlStatusOk) {
        notify(shell, failure, status);
    } else if(success) {
        notify(shell, "%s", success);
    }
    return status == kSlStatusOk;
}

void print_not_started() {
    printf("\033[31mThe test did not start; `exit` and try again\033[0m\r\n");
}

sl_status_t pause(PipeSide* pipe, uint32_t ms) {
    // A pause of 250 ms sleeps for 100, 100 and 50 ms. Zero returns at once, without a look at the
    // pipe.
    for(uint32_t left = ms; left > 0;) {
        if(is_lost(pipe)) return kSlStatusAbort;
        const uint32_t step = std::min(left, kStopPollMs);
        kova_delay_ms(step);
        left -= step;
    }
    return kSlStatusOk;
}

sl_status_t acquire(PipeSide* pipe, KovaSemaphore* semaphore, uint32_t ms) {
    for(uint32_t left = ms; left > 0;) {
        const uint32_t step = std::min(left, kStopPollMs);
        // The semaphore is tried before the pipe, so a signal already given wins over a lost
        // session.
        if(kova_semaphore_acquire(semaphore, kova_ms_to_ticks(step)) == KovaStatusOk)
            return kSlStatusOk;
        if(is_lost(pipe)) return kSlStatusAbort;
        left -= step;
    }
    return kSlStatusTimeout;
}

} // namespace lab
