#include "applications/system/radio_lab/shell.h"

#include <cstdio>

#include "applications/services/wifi/wifi.h"
#include "lib/kova/core/record.h"

namespace lab {

void wait_for_first_boot() {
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

} // namespace lab
