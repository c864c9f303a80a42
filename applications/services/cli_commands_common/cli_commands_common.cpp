#include "applications/services/cli_commands_common/cli_commands_common.h"

#include <cstdio>

#include "lib/kova/core/kernel.h"
#include "lib/kova/core/memmgr.h"
#include "targets/k71/kova_hal/kova_hal_info.h"

namespace {

void cli_command_device_info_callback(const char* key, const char* value, bool, void*) {
    printf("%-30s: %s\r\n", key, value);
}

} // namespace

void cli_command_device_info(PipeSide*, KovaString*, void*) {
    kova_hal_info_get(cli_command_device_info_callback, '_', nullptr);
}

void cli_command_echo(PipeSide*, KovaString* args, void*) {
    printf("%s\r\n", kova_string_get_cstr(args));
}

void cli_command_uptime(PipeSide*, KovaString*, void*) {
    const uint32_t seconds = kova_get_tick() / kova_kernel_get_tick_frequency();
    printf("Uptime: %02lud %02luh %02lum %02lus", seconds / 86400, seconds / 3600 % 24,
           seconds / 60 % 60, seconds % 60);
}

void cli_command_free(PipeSide*, KovaString*, void*) {
    printf("Free heap size: %zu\r\n", memmgr_get_free_heap());
    printf("Total heap size: %zu\r\n", memmgr_get_total_heap());
    printf("Minimum heap size: %zu\r\n", memmgr_get_minimum_free_heap());
    printf("Maximum heap block: %zu\r\n", memmgr_heap_get_max_free_block());
    printf("Pool free: %zu\r\n", memmgr_pool_get_free());
    printf("Maximum pool block: %zu\r\n", memmgr_pool_get_max_block());
}

void cli_command_free_blocks(PipeSide*, KovaString*, void*) {
    memmgr_heap_printf_free_blocks();
}
