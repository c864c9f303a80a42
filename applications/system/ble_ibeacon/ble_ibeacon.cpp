#include "applications/system/ble_ibeacon/ble_ibeacon.h"

#include <atomic>
#include <cstdio>

#include "applications/system/radio_lab/ble_lab.h"
#include "applications/system/radio_lab/radio.h"
#include "applications/system/radio_lab/shell.h"
#include "applications/system/radio_lab/worker.h"
#include "lib/kova/core/log.h"
#include "platform/radio/rsi_ble_events.h"
#include "platform/radio/rsi_ble_gap.h"
#include "platform/radio/rsi_bt.h"

namespace {

constexpr char TAG[] = "BLEiBeaconApp";
constexpr char kName[] = "iBeaconWMR";

constexpr auto kConfiguration =
    lab::ble_configuration(SL_WIFI_SYSTEM_WLAN_BLE_MODE, 0x80000004, 0x04000001);

constexpr uint8_t kAdvertisingData[] = {
    0x02, 0x01, 0x02,                               // Flags: generally discoverable.
    0x1A, 0xFF, 0x4C, 0x00, 0x02, 0x15,             // Manufacturer's data: an iBeacon of 21 bytes.
    0xFB, 0x0B, 0x57, 0xA2, 0x82, 0x28, 0x44, 0xCD, // The proximity UUID,
    0x91, 0x3A, 0x94, 0xA1, 0x22, 0xBA, 0x12, 0x06, // in two halves.
    0x11, 0x22, 0x33, 0x44,                         // The major and the minor number.
    0x33,                                           // The measured power.
};

constexpr auto kScanResponse = lab::flags_and_name<kRsiBleMaxAdvertiseData>(kName);

constexpr uint32_t kConnectedFlag = 0x2;
constexpr uint32_t kDisconnectedFlag = 0x4;

struct BLETiBeaconApp {
    CliShell* shell = nullptr;
    /// It stays as it is until the worker has started to advertise again.
    RsiBleConnectionEvent rsi_app_connected_device{};
    lab::Worker worker{};
};

/// For the radio's callbacks, which have no context and outlive the app if the shutdown fails.
constinit std::atomic<BLETiBeaconApp*> ble_ibeacon_app_instance = nullptr;

void rsi_ble_simple_peripheral_on_conn_status_event(uint16_t, const RsiBleConnectionEvent* event) {
    if(BLETiBeaconApp* const app = ble_ibeacon_app_instance) {
        app->rsi_app_connected_device = *event;
        app->worker.raise(kConnectedFlag);
    }
}

void rsi_ble_simple_peripheral_on_disconnect_event(uint16_t, const RsiBleDisconnectionEvent*) {
    if(BLETiBeaconApp* const app = ble_ibeacon_app_instance) app->worker.raise(kDisconnectedFlag);
}

bool start_advertising(CliShell* shell) {
    return lab::check(shell, rsi_ble_start_advertising(),
                      "Failed to start advertising, error code : %lx", "Start advertising ...");
}

bool set_up_beacon(CliShell* shell) {
    lab::show_firmware_version(shell, "Firmware version Failed, Error Code : 0x%lX");
    rsi_ble_gap_register_callbacks({
        .connection = rsi_ble_simple_peripheral_on_conn_status_event,
        .enhanced_connection = rsi_ble_simple_peripheral_on_conn_status_event,
        .disconnection = rsi_ble_simple_peripheral_on_disconnect_event,
    });
    if(!lab::show_local_address(shell, "Get local device address failed = %lx",
                                "Local device address %s") ||
       !lab::set_local_name(shell, kName, "Failed to set local name, error code : %lx",
                            "Failed to get local name, error code : %lx")) {
        return false;
    }

    lab::notify(shell, "Start advertising ...");
    return lab::check(shell, rsi_ble_set_advertise_data(kAdvertisingData),
                      "Set Advertise Data Failed, error code : %lx",
                      "Set Advertise Data Success") &&
           lab::check(shell, rsi_ble_set_scan_response_data(kScanResponse),
                      "Set Scan Response Data Failed, error code : %lx",
                      "Set Scan Response Data Success") &&
           start_advertising(shell);
}

void show_connection(const BLETiBeaconApp& app) {
    const RsiAddress& phone = app.rsi_app_connected_device.address;
    // A phone that has left already is shown with a level of zero.
    int8_t rsi_app_resp_rssi = 0;
    rsi_bt_get_rssi(phone, &rsi_app_resp_rssi);
    lab::notify(app.shell, "Connected to address : %s RSSI : %d",
                rsi_6byte_dev_address_to_ascii(phone).data(), rsi_app_resp_rssi);
}

void advertise_again(BLETiBeaconApp& app) {
    lab::notify(app.shell, "Disconnected");
    if(uint8_t rsi_app_resp_device_state = 0;
       rsi_ble_get_device_state(&rsi_app_resp_device_state) == kSlStatusOk) {
        KOVA_LOG_T(TAG, "Device state: 0x%x", rsi_app_resp_device_state);
    }
    while(!start_advertising(app.shell)) {
        if(!app.worker.pause(lab::kRetryMs)) return;
    }
}

void serve(BLETiBeaconApp& app) {
    KOVA_LOG_D(TAG, "Worker Start");
    for(uint32_t flags = 0; !(flags & lab::Worker::kStop); flags = app.worker.wait()) {
        if(flags & kConnectedFlag) show_connection(app);
        if(flags & kDisconnectedFlag) advertise_again(app);
    }
}

int32_t ble_ibeacon_app_thread_callback(void* context) {
    auto& app = *static_cast<BLETiBeaconApp*>(context);
    if(lab::Radio radio;
       radio.boot(app.shell, kConfiguration, "Wi-Fi Initialization Failed, Error Code : 0x%lX",
                  "Wi-Fi coex mode initialization is successful") &&
       set_up_beacon(app.shell)) {
        serve(app);
    }
    KOVA_LOG_D(TAG, "Worker Stop");
    return 0;
}

// The worker boots the radio, so that the prompt comes at once.
bool ble_ibeacon_app_start(BLETiBeaconApp& app, CliShell* shell) {
    app.shell = shell;
    ble_ibeacon_app_instance = &app;
    return true;
}

void ble_ibeacon_app_stop(BLETiBeaconApp&) {
    ble_ibeacon_app_instance = nullptr;
}

void ble_ibeacon_motd(void*) {
    puts("\r\n+-------------------------------+\r");
    puts("| Welcome to BLE iBeacon shell! |\r");
    puts("+-------------------------------+\r\n\r");
    puts("This application emulates an iBeacon beacon named \"iBeaconWMR\" with the ability to "
         "connect to it\r");
}

constexpr lab::Shell<BLETiBeaconApp> kShell = {
    .tag = TAG,
    .prompt = "ibeacon",
    .motd = ble_ibeacon_motd,
    .start = ble_ibeacon_app_start,
    .stop = ble_ibeacon_app_stop,
    .worker = {&BLETiBeaconApp::worker, "BLEiBeaconAppWorker", ble_ibeacon_app_thread_callback},
};

} // namespace

void ble_ibeacon_command(PipeSide* pipe, KovaString*, void*) {
    kShell.run(pipe);
}
