/*
 * Runs a shell whose sub-commands tune the radio while it sends a test signal.
 * `calibration_app_start` boots the radio, sends briefly in the continuous mode and then leaves a
 * carrier on; `calibration_app_stop` undoes this. The settings live in the global `tx_test_info`,
 * which is handed to the radio at each start, so the setters store a value and then restart the
 * transmission. `CalibApp::state` follows the starts and stops that the radio has accepted, and
 * decides at the end whether there is still a transmission to stop.
 */
#include "applications/system/wifi_calibration/wifi_calibration.h"

#include <cstdio>
#include <utility>

#include "applications/system/radio_lab/radio.h"
#include "applications/system/radio_lab/shell.h"
#include "applications/system/radio_lab/wifi_lab.h"
#include "applications/system/wifi_calibration/number_reader.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"

namespace {

constexpr char TAG[] = "Calibration";

constexpr uint16_t kLastChannel = 13;
// Three of these waits for each of six channels, and one after the write, make a full DPD run last
// at least 19 seconds.
constexpr uint32_t kDpdStepMs = 1000;
constexpr uint16_t channel_sel[] = {1, 3, 6, 8, 11, 13};
constexpr sl_si91x_get_dpd_calib_data_t dpd_calib_pkt = {.power_index = 127};

constexpr sl_wifi_device_configuration_t calibration_configuration = {
    .boot_option = kSlWifiBootFirmware,
    .region_code = SL_WIFI_REGION_WORLD_DOMAIN,
    .boot_config = {.oper_mode = kSlWifiTransmitTestMode,
                    .feature_bit_map = 0x00000006,
                    .tcp_ip_feature_bit_map = 0x00000004,
                    .custom_feature_bit_map = 0x80000000,
                    .ext_custom_feature_bit_map = 0x28440000,
                    .ext_tcp_ip_feature_bit_map = 0x80000000},
};

/// The settings last from one run of the command to the next.
constinit sl_si91x_request_tx_test_info_t tx_test_info = {
    .enable = 1,
    .power = 12,
    .rate = lab::kRate6Mbps,
    .length = 30,
    .mode = kSlWifiTransmitContinuous,
    .channel = 1,
};

enum CalibState : uint8_t {
    CalibStateIdle,
    CalibStateTx,
};

// Made anew for each run of the shell, so the remembered calibration values begin at these
// defaults again, unlike `tx_test_info`.
struct CalibApp {
    /// The last one that was understood, for the values that a line may leave out.
    sl_si91x_calibration_write_t calib_pkt = {
        .target = kSlCalibrationTargetFlash, .flags = 6, .xo_ctune = 80};
    CalibState state = CalibStateIdle;
    lab::Radio radio{};
};

sl_status_t start_transmitting(CalibApp& app) {
    const sl_status_t status = sl_si91x_transmit_test_start(&tx_test_info);
    // A refused start leaves the state alone, so it does not claim a transmission that never
    // began.
    if(status == kSlStatusOk) app.state = CalibStateTx;
    return status;
}

sl_status_t stop_transmitting(CalibApp& app) {
    const sl_status_t status = sl_si91x_transmit_test_stop();
    // After a refused stop the state stays at `CalibStateTx`, and `calibration_app_stop` tries
    // once more.
    if(status == kSlStatusOk) app.state = CalibStateIdle;
    return status;
}

/// Prints how a step has ended, and returns whether it went well. `failure` is a format that gets
/// the status.
bool report(sl_status_t status, const char* success, const char* failure) {
    if(status == kSlStatusOk) {
        // Printed as an argument, so a percent sign in `success` would do no harm. `failure` is
        // itself the format, and must take exactly one status.
        printf("%s", success);
    } else {
        printf(failure, status);
    }
    return status == kSlStatusOk;
}

void report_start(sl_status_t status) {
    report(status, "Transmit test started\r\n", "Transmit test start failed: 0x%lx\r\n");
}

bool report_evm(sl_status_t status) {
    return report(status, "EVM offset correction successful\r\n",
                  "EVM offset correction failed: 0x%lx\r\n");
}

/// Runs the transmitter for a moment in the continuous mode. The mode that was set stays set, also
/// when this fails, so that the next restart does not carry on in the wrong one.
sl_status_t settle_transmitter(CalibApp& app) {
    // From here to the line that puts the mode back there must be no early return, or the
    // continuous mode would replace the user's choice.
    const uint16_t mode = std::exchange(tx_test_info.mode, kSlWifiTransmitContinuous);
    sl_status_t status = start_transmitting(app);
    if(status == kSlStatusOk) {
        kova_delay_ms(lab::kSettleMs);
        status = stop_transmitting(app);
    }
    tx_test_info.mode = mode;
    return status;
}

/// Restarts the transmission with the present settings, by way of the continuous mode.
sl_status_t calibration_app_flow_transmit_tx(CalibApp& app) {
    // Any status but success ends the sequence here and below. A full restart takes at least 600
    // ms: 200 after this stop, 200 in the continuous mode and 200 before the final start.
    if(const sl_status_t status = stop_transmitting(app)) return status;
    kova_delay_ms(lab::kSettleMs);
    if(const sl_status_t status = settle_transmitter(app)) return status;
    kova_delay_ms(lab::kSettleMs);
    return start_transmitting(app);
}

// `setting` has to be a field of `tx_test_info`, since the restart sends that structure and
// nothing else. The value is stored first and stays when the restart fails, so the next restart
// uses it as well.
void change_setting(CalibApp& app, uint16_t& setting, uint16_t value) {
    setting = value;
    report_start(calibration_app_flow_transmit_tx(app));
}

void set_mode(CalibApp& app, KovaString* args) {
    if(uint16_t mode = 0; NumberReader{args}.read(mode)) {
        change_setting(app, tx_test_info.mode, mode);
    } else {
        printf("set_mode <index> %d-Burst, %d-Continuos, %d-CW, %d-CW-2,5, %d-CW+5\r\n",
               kSlWifiTransmitBurst, kSlWifiTransmitContinuous, kSlWifiTransmitCarrier,
               kSlWifiTransmitCarrierLow, kSlWifiTransmitCarrierHigh);
    }
}

void set_channel(CalibApp& app, KovaString* args) {
    // A missing number gets the usage, and one outside 1 to 13, such as 14, is refused. Neither
    // touches the running transmission.
    if(uint16_t channel = 0; !NumberReader{args}.read(channel)) {
        puts("set_channel <channel> 1-13, 1-2412Mhz, 6-2437Mhz, 13-2472Mhz\r");
    } else if(channel < 1 || channel > kLastChannel) {
        puts("Invalid channel number\r");
    } else {
        change_setting(app, tx_test_info.channel, channel);
    }
}

void set_power(CalibApp& app, KovaString* args) {
    if(uint16_t power = 0; !NumberReader{args}.read(power)) {
        // The default shown is the present setting, so this text changes after a `set_power` that
        // was accepted.
        printf("set_power <power>  default=%d, 2-18dBm, 127-max power\r\n", tx_test_info.power);
    } else if(!lab::is_wifi_power(power)) {
        puts("Invalid power value\r");
    } else {
        change_setting(app, tx_test_info.power, power);
    }
}

void set_rate(CalibApp& app, KovaString* args) {
    if(const std::optional rate = lab::read_option(args, lab::calib_rate_options)) {
        change_setting(app, tx_test_info.rate, *rate);
        // Speaks of the stored setting only; how the restart went has been printed by
        // `change_setting`.
        puts("Rate set\r");
    }
}

// Sends the correction without stopping or restarting the transmission, unlike `sl_evm_offset`.
void sl_freq_offset(CalibApp&, KovaString* args) {
    sl_si91x_freq_offset_t freq_calib_pkt = {};
    if(!NumberReader{args}.read(freq_calib_pkt.frequency_offset_khz)) {
        puts("sl_freq_offset <freq_offset_in_KHz>\r");
        return;
    }
    report(sl_si91x_frequency_offset(&freq_calib_pkt), "Frequency offset correction successful\r\n",
           "Frequency offset correction failed: 0x%lx\r\n");
}

void sl_calib_write(CalibApp& app, KovaString* args) {
    // Parsing works on a copy because `read` stores each number before it meets a bad one. A line
    // such as `1 6 3 x` changes the first three fields here, and none in the app.
    sl_si91x_calibration_write_t request = app.calib_pkt;
    // These are references into `request`, so reading into them fills its array.
    auto& [low, mid, high] = request.gain_offset;
    NumberReader numbers{args};
    // Five numbers are required and the last two go together: five or seven are accepted, six are
    // not. With five, `xo_ctune` and `gain_offset_ch14` keep the values of the last line that was
    // understood; `xo_ctune` is 80 at first.
    if(!numbers.read(request.target, request.flags, low, mid, high) ||
       !(numbers.done() || numbers.read(request.xo_ctune, request.gain_offset_ch14))) {
        puts("sl_calib_write <target> <flags> <gain_offset_low> <gain_offset_mid> "
             "<gain_offset_high> <xo_ctune> <gain_offset_ch14>\r");
        return;
    }
    // Remembered before the write, so a line that parses sets the defaults for the next one even
    // if the radio refuses it.
    app.calib_pkt = request;
    if(!report(sl_si91x_calibration_write(&request), "Calibration data write successful\r\n",
               "Calibration data write failed: 0x%lx\r\n")) {
        return;
    }

    // Reads from the target that was just written, so what is printed comes from the radio and not
    // from the typed line.
    const sl_si91x_calibration_read_t target = {.target = request.target};
    sl_si91x_calibration_read_t calib_read_pkt = {};
    if(!report(sl_si91x_calibration_read(&target, &calib_read_pkt),
               "Calibration data read successful\r\n", "Calibration data read failed: 0x%lx\r\n")) {
        return;
    }
    printf("target %d, gain_offset_low:%d, gain_offset_2:%d, "
           "gain_offset_3:%d,xo_tune:%d,gain_offset_ch14:%d\r\n",
           calib_read_pkt.target, calib_read_pkt.gain_offset[0], calib_read_pkt.gain_offset[1],
           calib_read_pkt.gain_offset[2], calib_read_pkt.xo_ctune, calib_read_pkt.gain_offset_ch14);
}

void sl_evm_offset(CalibApp& app, KovaString* args) {
    sl_si91x_evm_offset_t evm_offset_pkt = {};
    if(!NumberReader{args}.read(evm_offset_pkt.index, evm_offset_pkt.offset)) {
        puts("sl_evm_offset <index> <evm_offset>\r");
        return;
    }
    // The order matters: the offset is sent only after an accepted stop, and the transmission
    // starts again only after an accepted offset. The first failure ends the chain, so a refused
    // offset leaves the transmitter off.
    if(report(stop_transmitting(app), "Transmit test stopped\r\n",
              "Transmit test stop failed: 0x%lx\r\n") &&
       report_evm(sl_si91x_evm_offset(&evm_offset_pkt))) {
        report_start(start_transmitting(app));
    }
}

void sl_evm_write(CalibApp&, KovaString* args) {
    sl_si91x_evm_write_t evm_write_pkt = {};
    // All seven numbers are needed, as nothing is remembered here from an earlier line.
    if(!NumberReader{args}.read(evm_write_pkt.target, evm_write_pkt.flags, evm_write_pkt.offset_11b,
                                evm_write_pkt.offset_fast_rates, evm_write_pkt.offset_slow_rates,
                                evm_write_pkt.offset_mcs0, evm_write_pkt.offset_mcs7)) {
        puts("sl_evm_write <target> <flags> <evm_offset_11B> "
             "<evm_offset_11G_36M_54M_11N_MCS3_MCS7> <evm_offset_11G_6M_24M_11N_MCS0_MCS2> "
             "<evm_offset_11N_MCS0>,<evm_offset_11N_MCS7>\r");
        return;
    }
    report_evm(sl_si91x_evm_write(&evm_write_pkt));
}

sl_status_t stop_for_dpd(CalibApp& app) {
    const sl_status_t status = stop_transmitting(app);
    report(status, "Transmit command stopped\r\n", "Transmit failed to stop %lx\r\n");
    return status;
}

// Each step is followed by a second in which the command may be told to stop.
sl_status_t measure_dpd(CalibApp& app, PipeSide* pipe, uint16_t channel) {
    // This changes the shared settings, so later restarts use the channel measured last, which is
    // 13 after a full run.
    tx_test_info.channel = channel;
    if(const sl_status_t status = start_transmitting(app)) {
        printf("Transmit failed with channel num %lx\r\n", status);
        return status;
    }
    printf("Transmit command started with channel num %x\r\n", channel);
    // A lost session returns from here with the transmitter still on. The state says so, and
    // `calibration_app_stop` then stops it.
    if(const sl_status_t status = lab::pause(pipe, kDpdStepMs)) return status;

    // The transmitter is stopped before the calibration call below, and the next channel starts it
    // again.
    if(const sl_status_t status = stop_for_dpd(app)) return status;
    if(const sl_status_t status = lab::pause(pipe, kDpdStepMs)) return status;

    if(const sl_status_t status = sl_si91x_dpd_calibration(&dpd_calib_pkt)) {
        printf("rsi_calibration_dpd_failed %lx\r\n", status);
        return status;
    }
    puts("calib val collect\r");
    return lab::pause(pipe, kDpdStepMs);
}

/// Measures the digital pre-distortion across the band, and stores it.
sl_status_t sl_process_dpd_calibration(CalibApp& app, PipeSide* pipe) {
    // The shell's start has left a carrier on, so it is stopped before the first channel is set
    // up.
    if(const sl_status_t status = stop_for_dpd(app)) return status;
    for(const uint16_t channel : channel_sel) {
        if(const sl_status_t status = measure_dpd(app, pipe, channel)) return status;
    }

    // Reached only when all the channels have been measured: a failure or a lost session on the
    // way writes nothing to flash.
    const sl_si91x_calibration_write_t request = {.target = kSlCalibrationTargetFlash,
                                                  .flags = kSlCalibrationFlagDpd};
    if(const sl_status_t status = sl_si91x_calibration_write(&request)) {
        printf("rsi_calib_write failed with error %lx\r\n", status);
        return status;
    }
    puts("calib-write pass");
    return lab::pause(pipe, kDpdStepMs);
}

// Turns the status into a printed line, also for a run that was cut short. After a successful run
// the transmitter is off.
void calibrate_dpd(CalibApp& app, PipeSide* pipe, KovaString*) {
    report(sl_process_dpd_calibration(app, pipe), "DPD calibration successful\r\n",
           "DPD calibration failed: 0x%lx\r\n");
}

bool start_in_mode(CalibApp& app, CliShell* shell, SlWifiTransmitMode mode) {
    // Replaces the mode that an earlier run of the command left. Power, rate, length and channel
    // carry over.
    tx_test_info.mode = mode;
    return lab::check(shell, start_transmitting(app), "Transmit test start failed: 0x%lx");
}

// No failure is cleaned up here, because the session calls `calibration_app_stop` after a failed
// start too. The notices are allowed since no sub-command runs yet.
bool calibration_app_start(CalibApp& app, CliShell* shell) {
    if(!app.radio.boot_client(shell, calibration_configuration,
                              "Failed to start Wi-Fi client interface: 0x%lx",
                              "Wi-Fi initialization successful")) {
        kova_delay_ms(lab::kSettleMs);
        return false;
    }
    KOVA_LOG_D(TAG, "Wi-Fi initialization successful");

    // The carrier further down may only follow a spell in the continuous mode, so this start, the
    // wait of 200 ms and the stop must stay ahead of it.
    if(!start_in_mode(app, shell, kSlWifiTransmitContinuous)) return false;
    KOVA_LOG_D(TAG, "Wi-Fi transmit CONTINUOUS_MODE started");
    kova_delay_ms(lab::kSettleMs);

    if(!lab::check(shell, stop_transmitting(app), "Transmit test stop failed: 0x%lx")) return false;
    KOVA_LOG_D(TAG, "Wi-Fi transmit CONTINUOUS_MODE stopped");
    kova_delay_ms(lab::kSettleMs);

    if(!start_in_mode(app, shell, kSlWifiTransmitCarrier)) return false;
    lab::notify(shell, "Transmit test started");
    KOVA_LOG_D(TAG, "Wi-Fi transmit started");
    return true;
}

void calibration_app_stop(CalibApp& app) {
    // The transmission ends before the radio is shut down. After a boot that failed the state is
    // still idle, and this is skipped.
    if(app.state == CalibStateTx) {
        stop_transmitting(app);
        KOVA_LOG_D(TAG, "Wi-Fi transmit stopped");
    }
    if(app.radio.shut_down()) KOVA_LOG_D(TAG, "Wi-Fi deinitialization successful");
}

void wifi_calibration_motd(void*) {
    puts("\r\n+-------------------------------------+\r");
    puts("| Welcome to Wi-Fi calibration shell! |\r");
    puts("+-------------------------------------+\r\n\r");
    puts("Read the manual: " QELO_GAIN_CALIBRATION_LINK "\r");
    puts("Read the manual: " QELO_CRYSTAL_CALIBRATION_LINK "\r");
    puts("Read the manual: " QELO_CALIBRATION_LINK "\r");
}

using Shell = lab::Shell<CalibApp>;

// `Shell::command` looks at each function's parameters. Only `calibrate_dpd` takes the pipe, as it
// alone runs long enough to watch for a lost session.
constexpr cli::Subcommand kCommands[] = {
    {"sl_freq_offset", Shell::command<sl_freq_offset>},
    {"sl_calib_write", Shell::command<sl_calib_write>},
    {"sl_evm_offset", Shell::command<sl_evm_offset>},
    {"sl_evm_write", Shell::command<sl_evm_write>},
    {"sl_process_dpd_calibration", Shell::command<calibrate_dpd>},
    {"set_mode", Shell::command<set_mode>},
    {"set_channel", Shell::command<set_channel>},
    {"set_power", Shell::command<set_power>},
    {"set_rate", Shell::command<set_rate>},
};

// No `worker` is given, so the session starts no thread beside the sub-commands.
constexpr Shell kShell = {
    .tag = TAG,
    .prompt = "wifi_calibration",
    .motd = wifi_calibration_motd,
    .start = calibration_app_start,
    .stop = calibration_app_stop,
    .commands = kCommands,
};

} // namespace

void wifi_calibration_command(PipeSide* pipe, KovaString*, void*) {
    kShell.run(pipe);
}
