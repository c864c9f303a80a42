#include "applications/system/wifi_rf_test/wifi_rf_test.h"

#include <atomic>
#include <cstdio>

#include "applications/system/radio_lab/radio.h"
#include "applications/system/radio_lab/shell.h"
#include "applications/system/radio_lab/wifi_lab.h"
#include "applications/system/radio_lab/worker.h"
#include "applications/system/wifi_rf_test/receive_statistics.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/mutex.h"
#include "lib/toolbox_k71/strint.h"
#include "lib/toolbox_k71/wire.h"

namespace {

constexpr char TAG[] = "WifiRfTestApp";

constexpr uint16_t kDefaultReportCount = 10;
constexpr uint32_t kReportQueueSize = 8;
constexpr uint32_t kReportFlag = 0x2;
constexpr int32_t kLastChannel = 14;

enum WifiTestState : uint8_t {
    WifiTestStateIdle,
    WifiTestStateReceive,
    WifiTestStateTransmit,
};

constexpr sl_si91x_request_tx_test_info_t tx_test_info_default = {
    .enable = 1,
    .power = kSlWifiMaxPower,
    .rate = lab::kRate6Mbps,
    .length = 100,
    .mode = kSlWifiTransmitBurst,
    .channel = 1,
};

constexpr lab::Option wifi_rf_test_mode_options[] = {
    {"burst", kSlWifiTransmitBurst},         {"continuous", kSlWifiTransmitContinuous},
    {"cw", kSlWifiTransmitCarrier},          {"cw_low", kSlWifiTransmitCarrierLow},
    {"cw_high", kSlWifiTransmitCarrierHigh},
};

struct WifiRfTestApp {
    CliShell* shell = nullptr;
    lab::Radio radio{};
    std::atomic<WifiTestState> state = WifiTestStateIdle;
    sl_si91x_request_tx_test_info_t tx_test_info = tx_test_info_default;

    /// Guards the statistics, and every change to or from the state Receive. It is never held
    /// during a notification.
    kova::Owned<KovaMutex> receiver_mutex{kova_mutex_alloc(KovaMutexTypeNormal)};
    ReceiveStatistics statistics{};
    kova::Queue<sl_wifi_async_stats_response_t> reports{kReportQueueSize};
    lab::Worker worker{};
};

// Runs on the radio's event thread. A report that finds no room is lost, and the run lasts longer.
sl_status_t wifi_rf_test_stats_receive_handler(SlWifiEvent event, const void* data, uint32_t size,
                                               void* context) {
    auto& app = *static_cast<WifiRfTestApp*>(context);
    if(event & kSlWifiEventFailed) {
        return wire::read_prefix<sl_status_t>(data, size).value_or(kSlStatusFail);
    }
    if(event != SL_WIFI_STATS_ASYNC_EVENT) return kSlStatusOk;

    const std::optional report = wire::read_prefix<sl_wifi_async_stats_response_t>(data, size);
    if(report && app.reports.put(*report, 0)) app.worker.raise(kReportFlag);
    return kSlStatusOk;
}

void stop_receiving(WifiRfTestApp& app) {
    sl_wifi_stop_statistic_report(kSlWifiClientInterface);
    app.state = WifiTestStateIdle;
}

/// Works through the reports that wait, and adds what is to be shown of them to `text`.
void collect_reports(WifiRfTestApp& app, KovaString* text) {
    const kova::LockGuard lock{app.receiver_mutex};
    while(app.state == WifiTestStateReceive) {
        const std::optional report = app.reports.get(0);
        if(!report) return;

        if(!kova_string_empty(text)) kova_string_cat_str(text, "\r\n");
        app.statistics.add(*report, text);
        if(app.statistics.complete()) {
            // The worker has no pipe, so these two lines reach the log.
            puts("Stop Statistics Report\r");
            stop_receiving(app);
            puts("Start Statistic Report Success\r");
        }
    }
}

int32_t wifi_rf_test_app_thread_callback(void* context) {
    auto& app = *static_cast<WifiRfTestApp*>(context);
    while(!(app.worker.wait() & lab::Worker::kStop)) {
        const kova::Owned<KovaString> text{kova_string_alloc()};
        collect_reports(app, text.get());
        if(!kova_string_empty(text.get())) cli_shell_notification_print(app.shell, text.get());
    }
    KOVA_LOG_I(TAG, "Stop");
    return 0;
}

void start_receiving(WifiRfTestApp& app, const KovaString* args) {
    uint16_t count = kDefaultReportCount;
    if(!kova_string_empty(args) &&
       strint_to_uint16(kova_string_get_cstr(args), nullptr, &count, 10) != StrintParseNoError) {
        printf("\x1b[31minvalid argument\r\n\x1b[0m");
        return;
    }

    kova_check(kova_message_queue_reset(app.reports.handle()) == KovaStatusOk);
    const sl_status_t status =
        sl_wifi_start_statistic_report(kSlWifiClientInterface, {app.tx_test_info.channel});
    if(status != kSlStatusInProgress) {
        printf("\x1b[31mReceive test start failed 0x%lX\r\n\x1b[0m", status);
        return;
    }
    app.statistics = {.max_receive_stats_count = count};
    app.state = WifiTestStateReceive;
    puts("Receive Statistics...\r");
}

void rx(WifiRfTestApp& app, KovaString* args) {
    const kova::LockGuard lock{app.receiver_mutex};
    if(app.state == WifiTestStateReceive) {
        puts("Receive test already enabled\r");
        return;
    }
    if(app.state == WifiTestStateTransmit) {
        sl_si91x_transmit_test_stop();
        puts("Transmit test stop Success\r");
        app.state = WifiTestStateIdle;
    }
    start_receiving(app, args);
    printf("NOTE: Receive stats testing should be done in a controlled environment (RF shield box "
           "or chamber).");
}

bool start_transmitting(const sl_si91x_request_tx_test_info_t& request) {
    const sl_status_t status = sl_si91x_transmit_test_start(&request);
    if(status != kSlStatusOk) printf("\x1b[31mTransmit test start failed 0x%lX\r\n\x1b[0m", status);
    return status == kSlStatusOk;
}

bool settle_transmitter(sl_si91x_request_tx_test_info_t request) {
    request.mode = kSlWifiTransmitContinuous;
    if(!start_transmitting(request)) return false;
    kova_delay_ms(lab::kSettleMs);

    const sl_status_t status = sl_si91x_transmit_test_stop();
    if(status != kSlStatusOk) printf("\x1b[31mTransmit failed to stop %lx\r\n\x1b[0m", status);
    return status == kSlStatusOk;
}

void tx_start(WifiRfTestApp& app, KovaString*) {
    const kova::LockGuard lock{app.receiver_mutex};
    if(app.state == WifiTestStateReceive) stop_receiving(app);

    // A failure keeps this state, so that `tx_stop` can end whatever did start.
    app.state = WifiTestStateTransmit;
    const auto& request = app.tx_test_info;
    if(request.mode != kSlWifiTransmitBurst && !settle_transmitter(request)) return;
    if(start_transmitting(request)) puts("Transmit test start Success\r");
}

void tx_stop(WifiRfTestApp& app, KovaString*) {
    if(app.state != WifiTestStateTransmit) {
        puts("Transmit test not started\r");
        return;
    }
    if(const sl_status_t status = sl_si91x_transmit_test_stop()) {
        printf("\x1b[31mTransmit test stop failed 0x%lX\r\n\x1b[0m", status);
    } else {
        puts("Transmit test stop Success\r");
    }
    app.state = WifiTestStateIdle;
}

void set_power(WifiRfTestApp& app, KovaString* args) {
    const std::optional power =
        lab::read_setting(app.state, args, lab::kMinPowerDbm, kSlWifiMaxPower);
    if(!power) return;
    if(!lab::is_wifi_power(*power)) {
        printf("\x1b[31margument out of bounds; expected >= 2, <= 18, or 127\r\n\x1b[0m");
        return;
    }
    app.tx_test_info.power = static_cast<uint16_t>(*power);
    printf("Power set to %d\r\n", app.tx_test_info.power);
}

constexpr size_t centre_frequency_mhz(uint16_t channel) {
    return channel == kLastChannel ? 2484 : 2407 + 5 * channel;
}

void set_channel(WifiRfTestApp& app, KovaString* args) {
    if(const std::optional channel = lab::read_setting(app.state, args, 1, kLastChannel)) {
        app.tx_test_info.channel = static_cast<uint16_t>(*channel);
        printf("Channel set: %zu MHz\r\n", centre_frequency_mhz(app.tx_test_info.channel));
    }
}

std::optional<uint16_t> wifi_rf_test_generic_enum_arg_command_guard(
    const WifiRfTestApp& app, KovaString* args, std::span<const lab::Option> options) {
    return lab::check_idle(app.state) ? lab::read_option(args, options) : std::nullopt;
}

void set_mode(WifiRfTestApp& app, KovaString* args) {
    if(const std::optional mode =
           wifi_rf_test_generic_enum_arg_command_guard(app, args, wifi_rf_test_mode_options)) {
        app.tx_test_info.mode = *mode;
        puts("Mode set\r");
    }
}

void set_rate(WifiRfTestApp& app, KovaString* args) {
    if(const std::optional rate =
           wifi_rf_test_generic_enum_arg_command_guard(app, args, lab::wifi_rf_test_rate_options)) {
        app.tx_test_info.rate = *rate;
        puts("Rate set\r");
    }
}

bool wifi_rf_test_app_start(WifiRfTestApp& app, CliShell* shell) {
    app.shell = shell;
    return app.radio.boot_client(app.shell, lab::wifi_rf_test_configuration,
                                 "\x1b[31mFailed to start Wi-Fi client interface: 0x%lx\x1b[0m",
                                 "Wi-Fi initialization successful") &&
           lab::check(app.shell,
                      sl_wifi_set_callback(kSlWifiStatisticsEvents,
                                           wifi_rf_test_stats_receive_handler, &app),
                      "\x1b[31mFailed to set stats callback: 0x%lx\x1b[0m") &&
           lab::check(app.shell,
                      sl_wifi_set_antenna(kSlWifiClient24GhzInterface, kSlWifiAntennaInternal),
                      "\x1b[31mFailed to start set Antenna: 0x%lx\x1b[0m", "start_app: 1");
}

void wifi_rf_test_app_stop(WifiRfTestApp& app) {
    if(app.state == WifiTestStateReceive) sl_wifi_stop_statistic_report(kSlWifiClientInterface);
    if(app.state != WifiTestStateIdle) sl_si91x_transmit_test_stop();
    // The statistics of a radio that another has booted go to the Wi-Fi service.
    if(app.radio.is_booted()) sl_wifi_set_callback(kSlWifiStatisticsEvents, nullptr, nullptr);
    app.radio.shut_down();
}

void wifi_rf_test_motd(void*) {
    puts("\r\n+---------------------------------+\r");
    puts("| Welcome to Wi-Fi RF test shell! |\r");
    puts("+---------------------------------+\r\n\r");
    puts("Read the manual: " QELO_RF_TEST_LINK "\r");
}

using Shell = lab::Shell<WifiRfTestApp>;

constexpr cli::Subcommand kCommands[] = {
    {"rx", Shell::command<rx>},
    {"tx_start", Shell::command<tx_start>},
    {"tx_stop", Shell::command<tx_stop>},
    {"set_power", Shell::command<set_power>},
    {"set_channel", Shell::command<set_channel>},
    {"set_mode", Shell::command<set_mode>},
    {"set_rate", Shell::command<set_rate>},
};

constexpr Shell kShell = {
    .tag = TAG,
    .prompt = "wifi_rf_test",
    .motd = wifi_rf_test_motd,
    .start = wifi_rf_test_app_start,
    .stop = wifi_rf_test_app_stop,
    .worker = {&WifiRfTestApp::worker, "WifiRfTestShowStatus", wifi_rf_test_app_thread_callback},
    .commands = kCommands,
};

} // namespace

void wifi_rf_test_command(PipeSide* pipe, KovaString*, void*) {
    kShell.run(pipe);
}
