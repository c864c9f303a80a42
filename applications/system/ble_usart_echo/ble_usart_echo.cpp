#include "applications/system/ble_usart_echo/ble_usart_echo.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "applications/system/radio_lab/air_text.h"
#include "applications/system/radio_lab/ble_lab.h"
#include "applications/system/radio_lab/radio.h"
#include "applications/system/radio_lab/shell.h"
#include "applications/system/radio_lab/worker.h"
#include "lib/ble_gatt/ble_gatt.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "platform/radio/rsi_ble_events.h"
#include "platform/radio/rsi_ble_gap.h"
#include "platform/radio/rsi_bt.h"

namespace {

constexpr char TAG[] = "BLE_USART_Echo_App";
constexpr char kName[] = "WMR_Usart_Echo";

constexpr auto kConfiguration =
    lab::ble_configuration(SL_WIFI_SYSTEM_WLAN_BLE_MODE, 0x80000004, 0x00000001);

constexpr auto kAdvertisingData = lab::flags_and_name<19>(kName);
constexpr uint8_t kInitialValue[kRsiBleMaxValueSize] = "wmr_ble_sampletest";

/// What is asked of each phone: 10 ms between connection events, and 20 s until it is given up.
constexpr uint16_t kConnectionInterval = 8;
constexpr uint16_t kSupervisionTimeout = 2000;
constexpr uint16_t kDataOctets = 251;
constexpr uint16_t kDataTimeUs = 17040;
constexpr uint32_t kPhyDelayMs = 500;

constexpr uint8_t kBufferMode = 1;
constexpr uint8_t kBufferCount = 1;

constexpr uint32_t kConnectedFlag = 0x4;
constexpr uint32_t kDisconnectedFlag = 0x8;
constexpr uint32_t kPhyFlag = 0x10;
constexpr uint32_t kConnectionUpdateFlag = 0x20;
constexpr uint32_t kDataLengthFlag = 0x40;
constexpr uint32_t kFeaturesFlag = 0x80;
constexpr uint32_t kWriteFlag = 0x200;
constexpr uint32_t kMtuFlag = 0x800;

/// The last event of each kind.
struct RadioEvents {
    RsiBleConnectionEvent connection;
    RsiBleDisconnectionEvent disconnection;
    RsiBlePhyEvent phy;
    RsiBleConnectionUpdateEvent connection_update;
    RsiBleDataLengthEvent data_length;
    RsiBleFeaturesEvent features;
    RsiBleWriteEvent write;
    RsiBleMtuEvent mtu;
};

struct BLEUsartEchoApp {
    CliShell* shell = nullptr;
    /// The values that the phone writes to, and is notified of.
    uint16_t ble_att1_val_hndl = 0;
    uint16_t ble_att2_val_hndl = 0;
    bool connected = false;
    /// The radio's thread writes the first. The worker goes by its copy, which holds still.
    RadioEvents arrived{};
    RadioEvents events{};
    lab::Worker worker{};

    const RsiAddress& phone() const { return events.connection.address; }
};

/// For the radio's callbacks, which have no context and outlive the app if the shutdown fails.
constinit std::atomic<BLEUsartEchoApp*> instance = nullptr;

// Runs on the radio's event thread.
template <typename Event>
void keep(Event RadioEvents::*field, const Event& event, uint32_t flag) {
    if(BLEUsartEchoApp* const app = instance) {
        app->arrived.*field = event;
        app->worker.raise(flag);
    }
}

void ble_usart_echo_app_on_connect_event(uint16_t, const RsiBleConnectionEvent* event) {
    keep(&RadioEvents::connection, *event, kConnectedFlag);
}

void ble_usart_echo_app_on_disconnect_event(uint16_t, const RsiBleDisconnectionEvent* event) {
    keep(&RadioEvents::disconnection, *event, kDisconnectedFlag);
}

void ble_usart_echo_app_phy_update_complete_event(uint16_t, const RsiBlePhyEvent* event) {
    keep(&RadioEvents::phy, *event, kPhyFlag);
}

void ble_usart_echo_app_on_conn_update_complete_event(uint16_t,
                                                      const RsiBleConnectionUpdateEvent* event) {
    keep(&RadioEvents::connection_update, *event, kConnectionUpdateFlag);
}

void ble_usart_echo_app_data_length_change_event(uint16_t, const RsiBleDataLengthEvent* event) {
    keep(&RadioEvents::data_length, *event, kDataLengthFlag);
}

void ble_usart_echo_app_simple_peripheral_on_remote_features_event(
    uint16_t, const RsiBleFeaturesEvent* event) {
    keep(&RadioEvents::features, *event, kFeaturesFlag);
}

void ble_usart_echo_app_on_gatt_write_event(uint16_t, const RsiBleWriteEvent* event) {
    keep(&RadioEvents::write, *event, kWriteFlag);
}

void ble_usart_echo_app_on_mtu_event(uint16_t, const RsiBleMtuEvent* event) {
    keep(&RadioEvents::mtu, *event, kMtuFlag);
}

void register_callbacks() {
    rsi_ble_gap_register_callbacks({
        .connection = ble_usart_echo_app_on_connect_event,
        .enhanced_connection = ble_usart_echo_app_on_connect_event,
        .disconnection = ble_usart_echo_app_on_disconnect_event,
        .phy_update = ble_usart_echo_app_phy_update_complete_event,
        .data_length = ble_usart_echo_app_data_length_change_event,
        .connection_update = ble_usart_echo_app_on_conn_update_complete_event,
    });
    rsi_ble_gap_extended_register_callbacks(
        {.remote_features = ble_usart_echo_app_simple_peripheral_on_remote_features_event});
    rsi_ble_gatt_register_callbacks({
        .write = ble_usart_echo_app_on_gatt_write_event,
        .mtu = ble_usart_echo_app_on_mtu_event,
    });
}

sl_status_t ble_usart_echo_app_add_simple_chat_serv(BLEUsartEchoApp& app) {
    static constexpr RsiUuid kService = ble_prepare_uuid(ble_nordic_uart_uuid(1));
    static constexpr BleGattCharacteristic kRx = {ble_prepare_uuid(ble_nordic_uart_uuid(2)),
                                                  kRsiBleRead | kRsiBleWrite, 1, kInitialValue};
    static constexpr BleGattCharacteristic kTx = {ble_prepare_uuid(ble_nordic_uart_uuid(3)),
                                                  kRsiBleRead | kRsiBleNotify, 0, kInitialValue};
    RsiBleService service;
    if(const sl_status_t status = rsi_ble_add_service(kService, &service)) return status;
    BleGattBuilder builder{service};
    BleGattHandles rx, tx;
    if(const sl_status_t status = builder.add(kRx, &rx)) return status;
    if(const sl_status_t status = builder.add(kTx, &tx)) return status;
    app.ble_att1_val_hndl = rx.value;
    app.ble_att2_val_hndl = tx.value;
    return kSlStatusOk;
}

bool start_advertising(CliShell* shell) {
    sl_status_t status = rsi_ble_set_advertise_data(kAdvertisingData);
    if(status == kSlStatusOk) status = rsi_ble_start_advertising();
    if(!lab::check(shell, status,
                   "\033[31mFailed to start advertising, error code : 0x%08lx\033[0m")) {
        return false;
    }
    lab::notify(shell, "Start advertising ... Local Name : %s", kName);
    return true;
}

bool set_up_peripheral(BLEUsartEchoApp& app) {
    CliShell* const shell = app.shell;
    lab::show_firmware_version(shell,
                               "\033[31mFirmware version Failed, Error Code : 0x0x%08lx\033[0m");
    if(!lab::show_local_address(shell, "\033[31mGet local device address failed = 0x%08lx\033[0m",
                                "Local device address %s")) {
        return false;
    }
    register_callbacks();
    return lab::check(shell, ble_usart_echo_app_add_simple_chat_serv(app),
                      "\033[31mFailed to add the service, error code : 0x%08lx\033[0m") &&
           lab::check(shell, rsi_bt_set_local_name(kName),
                      "\033[31mFailed to set local name, error code : 0x%08lx\033[0m") &&
           start_advertising(shell);
}

void on_connection(BLEUsartEchoApp& app) {
    app.connected = true;
    lab::notify(app.shell, "Connected, str_remote_address : %s",
                rsi_6byte_dev_address_to_ascii(app.phone()).data());
    lab::check(app.shell, rsi_ble_request_mtu(app.phone(), kRsiBleMaxMtu),
               "\033[31mMTU request cmd failed with error code = 0x%08lx\033[0m");
    lab::check(app.shell,
               rsi_ble_request_connection_parameters(app.phone(), kConnectionInterval,
                                                     kConnectionInterval, 0, kSupervisionTimeout),
               "\033[31mFailed to update connection parameters, error code : 0x%08lx\033[0m");
}

void on_disconnection(BLEUsartEchoApp& app) {
    app.connected = false;
    lab::notify(app.shell, "Disconnected, str_remote_address : %s",
                rsi_6byte_dev_address_to_ascii(app.events.disconnection.address).data());
    start_advertising(app.shell);
}

bool phone_has_2m_phy(const BLEUsartEchoApp& app) {
    return app.events.features.features[1] & kRsiBleFeaturePhy2M;
}

void request_2m_phy(BLEUsartEchoApp& app) {
    const sl_status_t status = rsi_ble_request_phy(app.phone(), kRsiBlePhy2M, kRsiBlePhy2M, 0);
    if(status == kRsiBleCommandDisallowed) {
        lab::notify(app.shell, "\033[31mFailed to set phy, error code : 0x%08lx\033[0m", status);
    } else if(status != kSlStatusOk) {
        // That flag's handler pauses, and then tries again.
        app.worker.raise(kDataLengthFlag);
    }
}

void on_features(BLEUsartEchoApp& app) {
    const uint8_t features = app.events.features.features[0];
    lab::notify(app.shell, "Feature received is 0x%x", features);
    if(!app.connected) return;

    if(features & kRsiBleFeatureDataLength) {
        const sl_status_t status =
            rsi_ble_request_data_length(app.phone(), kDataOctets, kDataTimeUs);
        if(!lab::check(app.shell, status,
                       "\033[31mFailed to set data length, error code : 0x%08lx\033[0m") &&
           app.worker.pause(lab::kRetryMs)) {
            app.worker.raise(kFeaturesFlag);
        }
    } else if(phone_has_2m_phy(app)) {
        request_2m_phy(app);
    }
}

void on_data_length(BLEUsartEchoApp& app) {
    const RsiBleDataLengthEvent& event = app.events.data_length;
    lab::notify(app.shell,
                "Max_tx_octets: %d\r\nMax_tx_time: %d\r\nMax_rx_octets: %d\r\nMax_rx_time: %d",
                event.max_tx_octets, event.max_tx_time, event.max_rx_octets, event.max_rx_time);
    if(app.connected && phone_has_2m_phy(app) && app.worker.pause(kPhyDelayMs)) request_2m_phy(app);
}

void on_phy(BLEUsartEchoApp& app) {
    lab::notify(app.shell, "Tx Phy rate = 0x%x  and Rx Phy rate = 0x%x", app.events.phy.tx_phy,
                app.events.phy.rx_phy);
}

void on_connection_update(BLEUsartEchoApp& app) {
    const RsiBleConnectionUpdateEvent& event = app.events.connection_update;
    lab::notify(app.shell,
                "Connection parameters update completed \r\n Connection interval = %d, "
                "Latency = %d, Supervision Timeout = %d",
                event.interval, event.latency, event.timeout);
}

void on_mtu(BLEUsartEchoApp& app) {
    const RsiBleMtuEvent& event = app.events.mtu;
    lab::notify(app.shell, "MTU size received from remote device(%s) is %u",
                rsi_6byte_dev_address_to_ascii(event.address).data(), event.mtu_size);
    if(lab::check(app.shell,
                  rsi_ble_set_wo_resp_notify_buf_info(event.address, kBufferMode, kBufferCount),
                  "\033[31mFailed to set the buffer configuration mode, error: 0x%08lx\033[0m")) {
        lab::notify(app.shell,
                    "Buffer configuration done for notify and set_att cmds buf mode = %d , "
                    "max buff count =%d",
                    kBufferMode, kBufferCount);
    }
}

void on_write(BLEUsartEchoApp& app) {
    const RsiBleWriteEvent& event = app.events.write;
    const auto data =
        std::span{event.value}.first(std::min<size_t>(event.length, event.value.size()));
    const bool echoed = event.handle == app.ble_att1_val_hndl;

    lab::notify(app.shell, "Received packet type = %u", event.pkt_type);
    if(echoed) {
        const std::string_view text{reinterpret_cast<const char*>(data.data()), data.size()};
        lab::notify(app.shell, "Received data: %s", kova_string_get_cstr(lab::escaped(text).get()));
    }
    rsi_ble_gatt_write_response(event.address, 0);
    if(echoed) rsi_ble_notify(event.address, app.ble_att2_val_hndl, data);
}

struct Handler {
    uint32_t flag;
    void (*handle)(BLEUsartEchoApp& app);
};

/// In the order in which events that have come together are handled.
constexpr Handler kHandlers[] = {
    {kConnectedFlag, on_connection},
    {kDisconnectedFlag, on_disconnection},
    {kFeaturesFlag, on_features},
    {kDataLengthFlag, on_data_length},
    {kPhyFlag, on_phy},
    {kConnectionUpdateFlag, on_connection_update},
    {kMtuFlag, on_mtu},
    {kWriteFlag, on_write},
};

void copy_events(BLEUsartEchoApp& app) {
    const kova::CriticalSection section;
    app.events = app.arrived;
}

void serve(BLEUsartEchoApp& app) {
    KOVA_LOG_D(TAG, "Worker Start");
    for(uint32_t flags = 0; !(flags & lab::Worker::kStop); flags = app.worker.wait()) {
        copy_events(app);
        for(const auto& [flag, handle] : kHandlers) {
            if(flags & flag) handle(app);
        }
    }
}

int32_t ble_usart_echo_app_thread_callback(void* context) {
    auto& app = *static_cast<BLEUsartEchoApp*>(context);
    if(lab::Radio radio;
       radio.boot(app.shell, kConfiguration,
                  "\033[31mWi-Fi Initialization Failed, Error Code : 0x0x%08lx\033[0m",
                  "Wireless Initialization Success") &&
       set_up_peripheral(app)) {
        serve(app);
    }
    KOVA_LOG_D(TAG, "Worker Stop");
    return 0;
}

// The worker boots the radio, so that the prompt comes at once.
bool ble_usart_echo_app_start(BLEUsartEchoApp& app, CliShell* shell) {
    app.shell = shell;
    instance = &app;
    return true;
}

void ble_usart_echo_app_stop(BLEUsartEchoApp&) {
    instance = nullptr;
}

void ble_usart_echo_motd(void*) {
    puts("\r\n+-----------------------------+\r");
    puts("| Welcome to BLE USART shell! |\r");
    puts("+-----------------------------+\r\n\r");
    printf("This application emulates an BLE USART named \"%s\" with the ability to connect to "
           "it.\r\n",
           kName);
}

constexpr lab::Shell<BLEUsartEchoApp> kShell = {
    .tag = TAG,
    .prompt = "ble_usart",
    .motd = ble_usart_echo_motd,
    .start = ble_usart_echo_app_start,
    .stop = ble_usart_echo_app_stop,
    .worker = {&BLEUsartEchoApp::worker, "BLEUssartEchoAppWorker",
               ble_usart_echo_app_thread_callback},
};

} // namespace

void ble_usart_echo_command(PipeSide* pipe, KovaString*, void*) {
    kShell.run(pipe);
}
