/*
 * Boots the radio in four modes and checks which lab tests it accepts in each. The Wi-Fi
 * transmission and calibration need the transmit test mode, the Bluetooth tests a client mode that
 * includes BLE, and a wrong mode is answered with kWrongState. Each pass shuts the radio down
 * before the next one boots it.
 */
#include "platform/radio/rsi_ble_test.h"
#include "platform/radio/sl_si91x_rf_test.h"
#include "tests/unit/harness/harness.h"

namespace {

constexpr sl_status_t kWrongState = 0x10021;

TEST(RadioLab, EachTestNeedsItsBootMode) {
    struct Case {
        SlWifiBootConfig boot;
        sl_status_t wifi;
        sl_status_t bluetooth;
    };
    constexpr Case kCases[] = {
        {{SL_WIFI_CLIENT_MODE, kSlWifiWlanOnlyMode}, kWrongState, kWrongState},
        {{SL_WIFI_CLIENT_MODE, SL_WIFI_SYSTEM_WLAN_BLE_MODE}, kWrongState, kSlStatusOk},
        {{SL_WIFI_CLIENT_MODE, kSlWifiBleOnlyMode}, kWrongState, kSlStatusOk},
        {{kSlWifiTransmitTestMode, kSlWifiWlanOnlyMode}, kSlStatusOk, kWrongState},
    };
    const sl_si91x_request_tx_test_info_t transmission = {.enable = 1, .power = 2, .channel = 1};
    const sl_si91x_calibration_write_t calibration = {.target = kSlCalibrationTargetFlash};

    for(const auto& [boot, wifi, bluetooth] : kCases) {
        SCOPED_TRACE(testing::Message() << boot.oper_mode << ' ' << boot.coex_mode);
        const sl_wifi_device_configuration_t configuration = {.boot_option = kSlWifiBootFirmware,
                                                              .boot_config = boot};
        ASSERT_EQ(sl_wifi_init(&configuration, nullptr, nullptr), kSlStatusOk);

        EXPECT_EQ(sl_si91x_transmit_test_start(&transmission), wifi);
        EXPECT_EQ(sl_si91x_calibration_write(&calibration), wifi);
        // Where the mode allows it, this test is left running, so that the second Bluetooth test
        // below is refused because of it. In the WLAN-only modes the boot mode already rules out
        // both.
        EXPECT_EQ(rsi_ble_rx_test_mode(0, 1, 0), bluetooth);
        // Neither radio takes a second test beside the first.
        EXPECT_EQ(sl_wifi_start_statistic_report(kSlWifiClientInterface, {1}), kWrongState);
        EXPECT_EQ(rsi_ble_tx_test_mode(0, 1, 32, 0), kWrongState);

        ASSERT_EQ(sl_wifi_deinit(), kSlStatusOk);
    }
}

} // namespace
