#include <algorithm>
#include <cstdio>

#include "applications/services/cli_commands_common/cli_commands_common.h"
#include "lib/cli/args.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/memmgr.h"
#include "lib/kova/core/thread_list.h"

namespace {

constexpr int32_t kDefaultIntervalMs = 1000;

void print_round(KovaThreadList* threads, uint32_t tick) {
    const uint32_t seconds = tick / kova_kernel_get_tick_frequency();
    printf("Threads: %zu, ISR Time: %0.2f%%, Uptime: %luh%lum%lus\x1b[0K\r\n",
           kova_thread_list_size(threads), double{100 * kova_thread_list_get_isr_time(threads)},
           seconds / 3600, seconds / 60 % 60, seconds % 60);
    printf("Heap: total %zu, free %zu, minimum %zu, max block %zu\x1b[0K\r\n\x1b[0K\r\n",
           memmgr_get_total_heap(), memmgr_get_free_heap(), memmgr_get_minimum_free_heap(),
           memmgr_heap_get_max_free_block());

    printf("%-17s %-20s %-10s %5s %12s %6s %10s %7s %5s\x1b[0K\r\n", "AppID", "Name", "State",
           "Prio", "Stack start", "Stack", "Stack Min", "Heap", "%CPU");
    for(size_t i = 0; i < kova_thread_list_size(threads); ++i) {
        const KovaThreadListItem& item = *kova_thread_list_get_at(threads, i);
        printf("%-17s %-20s %-10s %5d   0x%08lx %6lu %10lu %7zu %5.1f\x1b[0K\r\n", item.app_id,
               item.name, item.state, item.priority, item.stack_address, item.stack_size,
               item.stack_min_free, item.heap, double{item.cpu});
    }
    printf("\x1b[0J");
    fflush(stdout);
}

/// Returns false to stop. It looks every second, so that a long interval cannot hold the session.
bool sleep_between_rounds(PipeSide* pipe, int32_t interval) {
    for(int32_t left = interval; left > 0; left -= kDefaultIntervalMs) {
        kova_delay_ms(static_cast<uint32_t>(std::min(left, kDefaultIntervalMs)));
        if(cli_is_pipe_broken_or_is_etx_next_char(pipe)) return false;
    }
    return interval > 0;
}

} // namespace

void cli_command_top(PipeSide* pipe, KovaString* args, void*) {
    int32_t interval = kDefaultIntervalMs;
    // Without a number the default interval stays.
    (void)args_read_int_and_trim(args, &interval);
    if(cli_is_pipe_broken_or_is_etx_next_char(pipe)) return;

    const kova::Owned<KovaThreadList> threads{kova_thread_list_alloc()};
    do {
        const uint32_t tick = kova_get_tick();
        kova_thread_enumerate(threads.get());
        if(interval != 0) printf("\x1b[1;1H");
        print_round(threads.get(), tick);
    } while(sleep_between_rounds(pipe, interval));
}
