/*
 * Pins the contents and the order of the generated-style tables of services, start hooks and
 * commands that the firmware is built with. The tests flatten rows into strings or compare
 * function addresses, and match them against complete lists. An entry that is added, removed,
 * moved or given another stack size therefore fails here, and the list has to change along with
 * the table.
 */
#include <span>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "lib/firmware_applications_si917/applications.h"

// Declared here only so that their addresses can be compared with the hook table; no test calls
// them.
void cli_on_system_start();
void startup_dfu_hook_on_system_start();
void network_on_system_start();
void crypto_backup_server_init();
void nvm_on_system_start();
void sl_info_on_system_start();

namespace {

using testing::ElementsAre;
using namespace std::string_literals;

TEST(Tables, ServicesStartInTheirOrder) {
    std::vector<std::string> rows;
    for(const auto& row : std::span(TARVEL_SERVICES, TARVEL_SERVICES_COUNT)) {
        // The `s` suffix makes the first sum a std::string, on which the rest can build. A row
        // reads like "InputSrv input 1024".
        rows.push_back(row.name + " "s + row.appid + " " + std::to_string(row.stack_size));
    }
    EXPECT_THAT(
        rows, ElementsAre("CliIntercomSrv cli_intercom 2048",
                          "IntercomWatchdogSrv intercom_watchdog 512", "IntercomSrv intercom 2048",
                          "InputSrv input 1024", "TlsCryptoServer tls_crypto_server 1024",
                          "WifiSrv wifi 4096", "StatusLightsSrv status_lights 1024",
                          "BleSrv ble 4096", "MatterSrv matter 8192"));
}

TEST(Tables, HooksRunInTheirOrder) {
    // The parentheses matter: they build the vector from the range between two pointers, where
    // braces would make a vector of the two pointers themselves.
    EXPECT_THAT(
        std::vector(TARVEL_ON_SYSTEM_START, TARVEL_ON_SYSTEM_START + TARVEL_ON_SYSTEM_START_COUNT),
        ElementsAre(&cli_on_system_start, &startup_dfu_hook_on_system_start,
                    &network_on_system_start, &crypto_backup_server_init, &nvm_on_system_start,
                    &sl_info_on_system_start));
}

TEST(Tables, CommandsAreListedInTheirOrder) {
    std::vector<std::string> rows;
    for(const auto& row : std::span(TARVEL_CLI_COMMANDS, TARVEL_CLI_COMMANDS_COUNT)) {
        rows.push_back(row.name + " "s + std::to_string(row.stack_size));
        // No command may carry a flag. This is checked apart from the strings, and the name tells
        // which row failed.
        EXPECT_EQ(row.flags, CliCommandFlag{}) << row.name;
    }
    EXPECT_THAT(
        rows, ElementsAre("ble_ibeacon 2048", "top 2048", "ble_usart_echo 2048",
                          "wifi_rf_test 2048", "wifi_calibration 2048", "wifi_cli_test 2048",
                          "free_blocks 2048", "uptime 2048", "nvm_test 2048", "crypto_test 4096",
                          "ble_per_test 2048", "echo 2048", "crypto 4096", "free 2048", "log 2048",
                          "ble_test 2048", "crash 2048"));
}

} // namespace
