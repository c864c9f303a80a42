/*
 * Opens a nested shell whose sub-commands each run one crypto self-test. The tests take no
 * arguments, so small templates adapt them to the signature that the command table needs. Most go
 * through a check that the radio processor answers before they start.
 */
#include "applications/system/crypto_test/crypto_test.h"

#include <cstdio>

#include "applications/services/wifi/wifi.h"
#include "applications/system/crypto_test/crypto_common.h"
#include "lib/cli/nested_shell.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "platform/radio/sl_wifi_device.h"

namespace {

constexpr const char* TAG = "CryptoTestApp";

// Members are destroyed in reverse order, so the shell goes before the Wi-Fi record is let go.
struct CryptoTestApp {
    kova::Record<void> radio{RECORD_WIFI};
    cli::NestedShell shell;
};

// The test is a template argument because a table entry is a plain function pointer with no room
// to carry it.
template <void (*test)()>
void run(PipeSide*, KovaString*, void*) {
    test();
}

/// A radio test command may have shut the radio processor down, and wrapping a key would then stop
/// the system.
template <void (*test)()>
void run_if_radio_is_up(PipeSide*, KovaString*, void*) {
    SlWifiFirmwareVersion version;
    // Only the status matters here: any value but zero means no answer, and the version itself is
    // ignored.
    if(const sl_status_t status = sl_wifi_get_firmware_version(&version)) {
        printf("\033[31mThe radio processor does not answer: 0x%08lX\033[0m\r\n", status);
        return;
    }
    test();
}

// `sha` runs unguarded because it uses no key and so wraps none.
constexpr cli::Subcommand kCommands[] = {
    {"aes", run_if_radio_is_up<crypto_aes_test>},
    {"ecdsa", run_if_radio_is_up<crypto_ecdsa_test>},
    {"hmac", run_if_radio_is_up<crypto_hmac_test>},
    {"sha", run<crypto_sha_test>},
    {"mbedtls_edsa", run_if_radio_is_up<crypto_mbedtls_edsa_test>},
    {"csr", run<crypto_csr_test>},
};

void print_banner(void*) {
    puts("\r\n+-------------------------------+\r");
    puts("| Welcome to crypto test shell! |\r");
    puts("+-------------------------------+\r\n\r");
}

} // namespace

void crypto_test_command(PipeSide* pipe, KovaString*, void*) {
    KOVA_LOG_I(TAG, "Starting");
    CryptoTestApp app{.shell = {pipe, "crypto_test", print_banner, kCommands}};
    // The shell refers to objects on this stack frame, so the function has to wait here until the
    // shell has ended.
    app.shell.join();
    KOVA_LOG_I(TAG, "Stopping");
}
