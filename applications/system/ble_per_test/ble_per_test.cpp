#include "applications/system/ble_per_test/ble_per_test.h"

#include <atomic>
#include <cstdio>

#include "applications/system/radio_lab/ble_lab.h"
#include "applications/system/radio_lab/radio.h"
#include "applications/system/radio_lab/shell.h"
#include "applications/system/radio_lab/worker.h"
#include "lib/kova/core/log.h"
#include "platform/radio/rsi_ble_test.h"

namespace {

constexpr char TAG[] = "BLEPerTestApp";

constexpr auto kConfiguration =
    lab::ble_configuration(SL_WIFI_SYSTEM_WLAN_BLE_MODE, 0x80000000, 0x00000001);

constexpr uint32_t kStatisticsIntervalMs = 500;
constexpr uint32_t kTestStartedFlag = 0x2;
constexpr uint8_t kMaxPowerDbm = 10;

enum BLEPerTestState : uint8_t {
    BLEPerTestStateIdle,
    BLEPerTestStateTx,
    BLEPerTestStateRx,
};

/// The radio's code for each PHY. For the other settings the user's number is the code itself.
constexpr uint8_t ble_per_test_phy_rate[] = {1, 2, 4, 8};
static_assert(std::size(ble_per_test_phy_rate) == lab::kPhyRate.max + 1);

constexpr lab::BleSetting kPayloadLength = {1, 255,
                                            "Usage: payload_len <1..255>\r\n  Payload length"};
constexpr lab::BleSetting kMode = {
    0, 2, "Usage: mode <0..3>\r\n  Transmit mode\r\n  0: Burst, 1: Continuous 2: Cw"};
constexpr lab::BleSetting kHopping = {
    0, 2,
    "Usage: hopping <0..2>\r\n  Frequency hopping\r\n  0: No hopping, 1: Fixed Hopping, "
    "2: Random Hopping"};
constexpr lab::BleSetting kPower = {
    1, kRsiMaxPower,
    "Usage: tx_power <1..10 | 127>\r\n  Transmit power\r\n  1..10: 1dBm..10dBm, "
    "127: Max Power Supported by Country region"};

constexpr RsiPerLink kInitialLink = {
    .access_addr = 0x71764129,
    .phy_rate = 2,
    .rx_chnl_num = 10,
    .tx_chnl_num = 10,
    .scrambler_seed = 0,
    .le_chnl_type = 1,
    .freq_hop_en = 0,
    .ant_sel = 2,
    .pll_mode = 0,
    .rf_type = 1,
    .rf_chain = 2,
};

struct BLEPerTestApp {
    CliShell* shell = nullptr;
    lab::Radio radio{};
    BLEPerTestState state = BLEPerTestStateIdle;
    RsiPerTransmit rsi_ble_per_tx = {.cmd_ix = kRsiPerTransmitCommand,
                                     .link = kInitialLink,
                                     .pkt_len = 32,
                                     .tx_power = kRsiMaxPower};
    RsiPerReceive rsi_ble_per_rx = {
        .cmd_ix = kRsiPerReceiveCommand, .link = kInitialLink, .ext_data_len_indication = 1};

    /// The test whose statistics are to be shown. The printer lives as long as the app and sleeps
    /// between tests, since `stop` could not wait for it to end.
    std::atomic<BLEPerTestState> shown = BLEPerTestStateIdle;
    lab::Worker printer{};
};

void print_statistics(const BLEPerTestApp& app) {
    RsiPerStatistics per_stats;
    if(rsi_bt_per_stats(kRsiPerStatisticsCommand, &per_stats) != kSlStatusOk) return;

    if(app.shown == BLEPerTestStateTx) {
        lab::notify(app.shell, "Tx Stats\r\ntx_dones: %d", per_stats.tx_dones);
    } else if(app.shown == BLEPerTestStateRx) {
        lab::notify(app.shell, "Rx Stats\r\ncrc_fail_cnt: %d\r\ncrc_pass_cnt: %d\r\nrssi: %d",
                    per_stats.crc_fail_cnt, per_stats.crc_pass_cnt, per_stats.rssi);
    }
}

int32_t printer_thread(void* context) {
    auto& app = *static_cast<BLEPerTestApp*>(context);
    for(;;) {
        const KovaWait timeout =
            app.shown == BLEPerTestStateIdle ? uint32_t{KovaWaitForever} : kStatisticsIntervalMs;
        if(app.printer.wait(timeout) & lab::Worker::kStop) return 0;
        if(app.shown != BLEPerTestStateIdle) print_statistics(app);
    }
}

void ble_per_test_app_show_status_start(BLEPerTestApp& app) {
    app.shown = app.state;
    app.printer.raise(kTestStartedFlag);
}

void ble_per_test_app_show_status_stop(BLEPerTestApp& app) {
    app.shown = BLEPerTestStateIdle;
}

bool can_start(const BLEPerTestApp& app) {
    if(app.state != BLEPerTestStateIdle) printf("\033[31mInvalid state\r\n\033[0m");
    return app.state == BLEPerTestStateIdle;
}

void ble_per_test_tx_cmd(BLEPerTestApp& app, KovaString*) {
    if(!can_start(app)) return;
    RsiPerTransmit& tx = app.rsi_ble_per_tx;
    tx.transmit_enable = 1;
    if(const sl_status_t status = rsi_ble_per_transmit(&tx)) {
        printf("\033[31mFailed to start BLE PER TX test, error code: 0x%08lX\033[0m", status);
        return;
    }
    app.state = BLEPerTestStateTx;
    if(tx.transmit_mode == kRsiPerBurst) ble_per_test_app_show_status_start(app);

    const RsiPerLink& link = tx.link;
    printf("BLE PER test Tx started\r\ncmd id: 0x%X\r\nenable: %d\r\naccess_addr: 0x%lX\r\n"
           "pkt_len: %d\r\nphy_rate: %d\r\nrx_chnl_num: %d\r\ntx_chnl_num: %d\r\n"
           "scrambler_seed: %d\r\npayload_type: %d\r\nle_chnl_type: %d\r\ntx_power: %d\r\n"
           "transmit_mode: %d\r\nfreq_hop_en: %d\r\nant_sel: %d\r\ninter_pkt_gap: %d\r\n"
           "pll_mode: %d\r\nrf_type: %d\r\nrf_chain: %d\r\n",
           tx.cmd_ix, tx.transmit_enable, link.access_addr, tx.pkt_len, link.phy_rate,
           link.rx_chnl_num, link.tx_chnl_num, link.scrambler_seed, tx.payload_type,
           link.le_chnl_type, tx.tx_power, tx.transmit_mode, link.freq_hop_en, link.ant_sel,
           tx.inter_pkt_gap, link.pll_mode, link.rf_type, link.rf_chain);
}

void ble_per_test_rx_cmd(BLEPerTestApp& app, KovaString*) {
    if(!can_start(app)) return;
    RsiPerReceive& rx = app.rsi_ble_per_rx;
    rx.receive_enable = 1;
    if(const sl_status_t status = rsi_ble_per_receive(&rx)) {
        printf("\033[31mFailed to start BLE PER RX test, error code: 0x%08lX\r\n\033[0m", status);
        return;
    }
    app.state = BLEPerTestStateRx;
    ble_per_test_app_show_status_start(app);

    const RsiPerLink& link = rx.link;
    printf("BLE PER test Rx started\r\ncmd id: 0x%X\r\nenable: %d\r\naccess_addr: 0x%lX\r\n"
           "ext_data_len_indication: %d\r\nphy_rate: %d\r\nrx_chnl_num: %d\r\ntx_chnl_num: %d\r\n"
           "scrambler_seed: %d\r\nle_chnl_type: %d\r\nloop_back_mode: %d\r\nfreq_hop_en: %d\r\n"
           "ant_sel: %d\r\nduty_cycling_en: %d\r\npll_mode: %d\r\nrf_type: %d\r\nrf_chain: %d\r\n",
           rx.cmd_ix, rx.receive_enable, link.access_addr, rx.ext_data_len_indication,
           link.phy_rate, link.rx_chnl_num, link.tx_chnl_num, link.scrambler_seed,
           link.le_chnl_type, rx.loop_back_mode, link.freq_hop_en, link.ant_sel, rx.duty_cycling_en,
           link.pll_mode, link.rf_type, link.rf_chain);
}

void stop_transmitting(RsiPerTransmit& tx) {
    tx.transmit_enable = 0;
    if(const sl_status_t status = rsi_ble_per_transmit(&tx)) {
        printf("\033[31mFailed to stop BLE PER TX test, error code: 0x%08lX\r\n\033[0m", status);
    } else {
        puts("BLE PER test Tx stopped\r");
    }
}

void stop_receiving(RsiPerReceive& rx) {
    rx.receive_enable = 0;
    if(const sl_status_t status = rsi_ble_per_receive(&rx)) {
        printf("\033[31mFailed to stop BLE PER RX test, error code: 0x%08lX\r\n\033[0m", status);
    } else {
        puts("BLE PER test Rx stopped\r");
    }
}

void ble_per_test_stop_cmd(BLEPerTestApp& app, KovaString*) {
    ble_per_test_app_show_status_stop(app);
    if(app.state == BLEPerTestStateTx) {
        stop_transmitting(app.rsi_ble_per_tx);
    } else if(app.state == BLEPerTestStateRx) {
        stop_receiving(app.rsi_ble_per_rx);
    } else {
        puts("Invalid state\r");
    }
    app.state = BLEPerTestStateIdle;
}

void set_channel(BLEPerTestApp& app, KovaString* args) {
    if(const std::optional channel = lab::kChannel.read(app.state, args)) {
        for(RsiPerLink* link : {&app.rsi_ble_per_tx.link, &app.rsi_ble_per_rx.link}) {
            link->rx_chnl_num = link->tx_chnl_num = *channel;
        }
        printf("BLE channel set to %d", *channel);
    }
}

void set_phy_rate(BLEPerTestApp& app, KovaString* args) {
    if(const std::optional index = lab::kPhyRate.read(app.state, args)) {
        app.rsi_ble_per_tx.link.phy_rate = ble_per_test_phy_rate[*index];
        app.rsi_ble_per_rx.link.phy_rate = ble_per_test_phy_rate[*index];
        printf("PHY rate set to %d", *index);
    }
}

void set_payload_length(BLEPerTestApp& app, KovaString* args) {
    if(const std::optional length = kPayloadLength.read(app.state, args)) {
        app.rsi_ble_per_tx.pkt_len = *length;
        printf("Payload length set to %d", *length);
    }
}

void set_payload_type(BLEPerTestApp& app, KovaString* args) {
    if(const std::optional type = lab::kPayloadType.read(app.state, args)) {
        app.rsi_ble_per_tx.payload_type = *type;
        printf("Payload type set to %d", *type);
    }
}

void set_mode(BLEPerTestApp& app, KovaString* args) {
    if(const std::optional mode = kMode.read(app.state, args)) {
        app.rsi_ble_per_tx.transmit_mode = *mode;
        printf("Transmit mode set to %d", *mode);
    }
}

void set_hopping(BLEPerTestApp& app, KovaString* args) {
    if(const std::optional hopping = kHopping.read(app.state, args)) {
        app.rsi_ble_per_tx.link.freq_hop_en = *hopping;
        printf("Hopping set to %d\r\n", *hopping);
    }
}

void set_power(BLEPerTestApp& app, KovaString* args) {
    const std::optional power = kPower.read(app.state, args);
    if(!power) return;
    if(*power > kMaxPowerDbm && *power != kRsiMaxPower) {
        printf("%s", kPower.usage);
        return;
    }
    app.rsi_ble_per_tx.tx_power = *power;
    printf("Tx power set to %d", *power);
}

bool show_firmware_version(CliShell* shell) {
    const std::optional version =
        lab::show_firmware_version(shell, "Failed to fetch firmware version, error code: 0x%08lX");
    if(version) sl_wifi_log_firmware_version(&*version);
    return version.has_value();
}

bool bring_up(BLEPerTestApp& app) {
    CliShell* const shell = app.shell;
    return app.radio.boot(shell, kConfiguration,
                          "Wireless initialization failed, error code: 0x%08lX",
                          "Wireless Initialization Success") &&
           lab::check(shell,
                      sl_si91x_set_device_region(SL_WIFI_CLIENT_MODE, SL_WIFI_BAND_MODE_2_4GHZ,
                                                 kSlWifiRegionUs),
                      "Failed to set region, error code: 0x%08lX", "Set Region Success") &&
           lab::check(shell, sl_si91x_disable_radio(),
                      "Failed to disable WLAN radio, error code: 0x%08lX",
                      "Disable WLAN radio success") &&
           show_firmware_version(shell) &&
           lab::show_local_address(shell, "Failed to get local device address, error code: 0x%08lX",
                                   "Local device address : %s") &&
           lab::set_local_name(shell, "BLE_PERIPHERAL",
                               "Failed to set local name, error code: 0x%08lX",
                               "Failed to get local name, error code: 0x%08lX");
}

bool ble_per_test_app_start(BLEPerTestApp& app, CliShell* shell) {
    app.shell = shell;
    const bool started = bring_up(app);
    lab::notify(shell, started ? "start_app: 1" : "Failed to start BLE PER test");
    return started;
}

void ble_per_test_app_stop(BLEPerTestApp& app) {
    if(const std::optional status = app.radio.shut_down()) {
        KOVA_LOG_I(TAG, "Wi-Fi deinit status: 0x%08lX", *status);
    }
}

void ble_per_test_motd(void*) {
    puts("\r\n+---------------------------+\r");
    puts("| Welcome to BLE PER shell! |\r");
    puts("+---------------------------+\r\n\r");
    puts("Tests the BLE PER peripheral role.\r");
    puts(QELO_BLE_PER_LINK "\r");
}

using Shell = lab::Shell<BLEPerTestApp>;

constexpr cli::Subcommand kCommands[] = {
    {"tx", Shell::command<ble_per_test_tx_cmd>},
    {"rx", Shell::command<ble_per_test_rx_cmd>},
    {"stop", Shell::command<ble_per_test_stop_cmd>},
    {"channel", Shell::command<set_channel>},
    {"phy_rate", Shell::command<set_phy_rate>},
    {"payload_len", Shell::command<set_payload_length>},
    {"payload_type", Shell::command<set_payload_type>},
    {"mode", Shell::command<set_mode>},
    {"hopping", Shell::command<set_hopping>},
    {"tx_power", Shell::command<set_power>},
};

constexpr Shell kShell = {
    .tag = TAG,
    .prompt = "ble_per",
    .motd = ble_per_test_motd,
    .start = ble_per_test_app_start,
    .stop = ble_per_test_app_stop,
    .worker = {&BLEPerTestApp::printer, "BLEPerTestShowStatus", printer_thread},
    .commands = kCommands,
};

} // namespace

void ble_per_test_command(PipeSide* pipe, KovaString*, void*) {
    kShell.run(pipe);
}
