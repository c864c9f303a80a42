#include "applications/system/ble_test/ble_test.h"

#include <cstdio>
#include <utility>

#include "applications/system/radio_lab/ble_lab.h"
#include "applications/system/radio_lab/radio.h"
#include "applications/system/radio_lab/shell.h"
#include "lib/kova/core/log.h"
#include "platform/radio/rsi_ble_test.h"

namespace {

constexpr char TAG[] = "BLETestApp";

constexpr auto kConfiguration = lab::ble_configuration(kSlWifiBleOnlyMode, 0x80000004, 0x00000001);

enum BLETestState : uint8_t {
    BLETestStateIdle,
    BLETestStateTx,
    BLETestStateRx,
};

struct BLETestPhy {
    const char* rate_name;
    uint8_t rate_value;
};

constexpr BLETestPhy ble_test_phy_rate[] = {
    {"1Mbps", 1},
    {"2Mbps", 2},
    {"125Kbps", 3},
    {"500Kbps", 4},
};

struct BLETestPayloadType {
    const char* payload_type_name;
    uint8_t payload_type_value;
};

constexpr BLETestPayloadType ble_test_payload_type[] = {
    {"PRBS9", 0},
    {"Four Ones Four Zeros", 1},
    {"Alt Ones and Zeros", 2},
    {"PRBS15", 3},
    {"All Ones", 4},
    {"All Zeros", 5},
    {"Four Zeros Four Ones", 6},
    {"Alt Zero Alt One", 7},
};

static_assert(std::size(ble_test_phy_rate) == lab::kPhyRate.max + 1);
static_assert(std::size(ble_test_payload_type) == lab::kPayloadType.max + 1);

constexpr lab::BleSetting kPayloadLength = {1, 251,
                                            "Usage: payload_len <1..251>\r\n  Payload length"};

struct BLETestApp {
    BLETestState state = BLETestStateIdle;
    uint8_t channel = 16;
    uint8_t phy_index = 0;
    uint8_t payload_len = 32;
    uint8_t payload_type = 0;
    lab::Radio radio{};

    const BLETestPhy& phy() const { return ble_test_phy_rate[phy_index]; }
    int frequency_mhz() const { return 2402 + 2 * channel; }
};

void print_invalid_state() {
    printf("\033[31mInvalid state\033[0m");
}

/// The state holds even if the radio then refuses the test: `stop` leads back.
bool leave_idle(BLETestApp& app, BLETestState state) {
    if(app.state != BLETestStateIdle) {
        print_invalid_state();
        return false;
    }
    app.state = state;
    return true;
}

void ble_test_tx_cmd(BLETestApp& app, KovaString*) {
    if(!leave_idle(app, BLETestStateTx)) return;
    const BLETestPayloadType& payload = ble_test_payload_type[app.payload_type];
    if(rsi_ble_tx_test_mode(app.channel, app.phy().rate_value, app.payload_len,
                            payload.payload_type_value) != kSlStatusOk) {
        printf("\033[31mFailed to start Tx test mode\033[0m");
        return;
    }
    printf("Tx test mode started. Channel:%dMhz, Phy:%s, Payload_len:%d, Payload_type:%s",
           app.frequency_mhz(), app.phy().rate_name, app.payload_len, payload.payload_type_name);
}

void ble_test_rx_cmd(BLETestApp& app, KovaString*) {
    if(!leave_idle(app, BLETestStateRx)) return;
    if(rsi_ble_rx_test_mode(app.channel, app.phy().rate_value, 0) != kSlStatusOk) {
        printf("\033[31mFailed to start Rx test mode\033[0m");
        return;
    }
    printf("Rx test mode started. Channel:%dMhz, Phy:%s", app.frequency_mhz(), app.phy().rate_name);
}

void ble_test_stop_cmd(BLETestApp& app, KovaString*) {
    const BLETestState state = std::exchange(app.state, BLETestStateIdle);
    uint16_t packets = 0;
    if(state == BLETestStateIdle) {
        print_invalid_state();
    } else if(rsi_ble_end_test_mode(&packets) != kSlStatusOk) {
        printf("\033[31mFailed to stop test mode\033[0m");
    } else if(state == BLETestStateTx) {
        printf("Tx mode stopped");
    } else {
        printf("Rx mode stopped, number of packets: %d", packets);
    }
}

template <const lab::BleSetting& setting, uint8_t BLETestApp::*field>
void set(BLETestApp& app, KovaString* args) {
    if(const std::optional value = setting.read(app.state, args)) app.*field = *value;
}

bool ble_test_app_start(BLETestApp& app, CliShell* shell) {
    if(!app.radio.boot(shell, kConfiguration, "Wi-Fi Initialization Failed, Error Code : 0x%lX",
                       "Wi-Fi initialization is successful")) {
        return false;
    }
    lab::show_firmware_version(shell, "Firmware version Failed, Error Code : 0x%lX");
    return lab::show_local_address(shell, "Get local device address failed = %lx",
                                   "Local device address %s");
}

// The radio goes with the app.
void ble_test_app_stop(BLETestApp&) {}

void ble_test_motd(void*) {
    puts("\r\n+----------------------------+\r");
    puts("| Welcome to BLE Test shell! |\r");
    puts("+----------------------------+\r\n\r");
    puts("Tests the BLE GAP peripheral role.\r");
}

using Shell = lab::Shell<BLETestApp>;

constexpr cli::Subcommand kCommands[] = {
    {"tx", Shell::command<ble_test_tx_cmd>},
    {"rx", Shell::command<ble_test_rx_cmd>},
    {"stop", Shell::command<ble_test_stop_cmd>},
    {"channel", Shell::command<set<lab::kChannel, &BLETestApp::channel>>},
    {"phy_rate", Shell::command<set<lab::kPhyRate, &BLETestApp::phy_index>>},
    {"payload_len", Shell::command<set<kPayloadLength, &BLETestApp::payload_len>>},
    {"payload_type", Shell::command<set<lab::kPayloadType, &BLETestApp::payload_type>>},
};

constexpr Shell kShell = {
    .tag = TAG,
    .prompt = "ble_per",
    .motd = ble_test_motd,
    .start = ble_test_app_start,
    .stop = ble_test_app_stop,
    .commands = kCommands,
};

} // namespace

void ble_test_command(PipeSide* pipe, KovaString*, void*) {
    kShell.run(pipe);
}
